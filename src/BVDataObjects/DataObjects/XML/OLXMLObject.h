#pragma once

#include "BVDataObjects/DataObjects/XML/OLXMLNode.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The written forms of a true and a false Boolean in every element of the question XML.
extern const QString kXMLTrueValue;
extern const QString kXMLFalseValue;

// Base of every model object stored as XML. It builds objects from a node, a document
// text or bytes, writes them back as a document, and keeps the children that a reader
// did not understand so that the writer can put them back unchanged.
//
// Reading: every derived class has a constructor taking an OLXMLNodePtr (the XML reader);
// fromXmlString<T>() and fromXmlData<T>() parse a document and hand its root to it.
// Copying: copy() makes a new object of the receiver's dynamic class (makeEmpty(), its
// plain constructor) and lets every class copy its fields on top (copyFields()).
class OLXMLObject {
public:
    OLXMLObject() = default;
    // The base reader does not look at the node.
    explicit OLXMLObject(const OLXMLNodePtr &node);
    // Objects are shared by pointer; copy() is the one way to copy them.
    OLXMLObject(const OLXMLObject &) = delete;
    OLXMLObject &operator=(const OLXMLObject &) = delete;
    virtual ~OLXMLObject();

    // The root element of a document, or a new nameless element when the bytes are not a
    // well-formed document (so the reader gives an object with default fields).
    static OLXMLNodePtr nodeFromXmlData(const QByteArray &data);
    // The same on text; a text that is not valid UTF-16 (an unpaired surrogate) gives the
    // nameless element as well.
    static OLXMLNodePtr nodeFromXmlString(const QString &text);

    template <typename T>
    static std::shared_ptr<T> fromXmlData(const QByteArray &data)
    {
        return std::make_shared<T>(nodeFromXmlData(data));
    }
    template <typename T>
    static std::shared_ptr<T> fromXmlString(const QString &text)
    {
        return std::make_shared<T>(nodeFromXmlString(text));
    }

    std::shared_ptr<OLXMLObject> copy() const;

    // Keeps one child node under the name of the element it was found in.
    void storeUnknownElement(const OLXMLNodePtr &node, const QString &parentName);
    // Appends the children kept under the element's current name, in the order kept.
    void addUnknownElements(const OLXMLNodePtr &element) const;

    // The object as one element; the base gives a new nameless element.
    virtual OLXMLNodePtr xmlRepresentation() const;
    // The object as a standalone UTF-8 document text.
    virtual QString xmlString() const;
    // The UTF-8 bytes of xmlString().
    virtual QByteArray xmlData() const;

    // Value forms shared by every element of the question XML.
    // True exactly when the text is "True" in any mix of letter case.
    static bool boolValue(const QString &text);
    static QString boolString(bool value) { return value ? kXMLTrueValue : kXMLFalseValue; }
    // An optional "+" or "-" and ASCII decimal digits only, within the signed 64-bit range.
    static std::optional<qint64> integerValue(const QString &text);
    static QString integerString(qint64 value) { return QString::number(value); }
    // A decimal through the shared point formatter: the user's locale, no grouping, at
    // most `precision` decimals rounded half up, no trailing zeros.
    static QString decimalString(double value, int precision);
    // The point formatter's reading at `precision`; a text with "." as its decimal
    // separator reads too, so a document written under another locale stays readable.
    static std::optional<double> decimalValue(const QString &text, int precision);

protected:
    // A new object of the receiver's dynamic class made with its plain constructor.
    virtual std::shared_ptr<OLXMLObject> makeEmpty() const;
    // Copies the receiver's fields onto `target` (an object from makeEmpty()); the base
    // copies the kept children. Overrides call their base first, except in classes whose
    // copies carry no kept children.
    virtual void copyFields(OLXMLObject &target) const;
    // Drops every kept child (for copies that start afresh).
    void clearUnknownElements() { m_unknownElements.clear(); }

private:
    QHash<QString, QList<OLXMLNodePtr>> m_unknownElements;
};
