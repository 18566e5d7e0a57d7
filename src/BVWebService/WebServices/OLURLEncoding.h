#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// Percent-encoding of the texts that go into request URLs.
class OLURLEncoding {
public:
    // Every UTF-8 byte outside `allowed` (and every byte >= 0x80) becomes "%XX" (upper case).
    static QString percentEncoded(const QString &text, const QByteArray &allowed);

    // The characters a normalised base URL keeps as they are: letters, digits and
    // @ ! $ & ' ( ) * + , - . / : ; = ? [ ] _ ~
    static QString baseURLEncoded(const QString &text);
    // One path segment: everything outside the unreserved set is encoded, so an
    // identifier can never add a segment, a query or a fragment.
    static QString pathSegment(const QString &text);
    // A query key or value: everything outside the unreserved set is encoded.
    static QString queryComponent(const QString &text);

    // True when a segment of the URL's path is "." or "..", written out or percent-encoded:
    // URL normalisation would drop it together with the segment before, so such a URL is
    // never sent (an identifier "." or ".." cannot be kept inside its own segment).
    static bool hasDotSegment(const QUrl &url);
};
