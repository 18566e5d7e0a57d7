#pragma once

#include <QByteArrayView>

#include <limits>

// A look over an XML document before Qt's reader sees it, for what would stall that reader
// before any limit of ours can be checked: a start tag with a huge number of attributes
// (each is compared with every earlier one) and a document type declaration whose internal
// subset declares default attributes or entities (parsed and expanded before the first
// element is reported). Every XML reader of the program runs this first.
namespace OLXMLPrescan {

struct Options {
    int maxAttributesPerElement = std::numeric_limits<int>::max();
    // A "<!DOCTYPE name PUBLIC ... >" that only names an outside DTD (a property list's
    // header) is let through; Qt's reader never fetches it. An internal subset never is.
    bool allowsExternalDocumentType = false;
};

// Why the document must not be read, or null when it may be.
const char *refusal(QByteArrayView bytes, const Options &options);

} // namespace OLXMLPrescan
