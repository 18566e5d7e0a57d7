/*
 * Serialises the stored parts into one byte string, each opened by a delimiter line built from the
 * boundary that contentTypeHeader() announces.
 */
#include "BVWebService/WebServices/OLMultipartFormData.h"

#include "BVDataObjects/Extensions/OLString.h"

namespace {
const QByteArray kCRLF = QByteArrayLiteral("\r\n");
} // namespace

OLMultipartFormData::OLMultipartFormData() : m_boundary(QStringLiteral("----") + OLString::randomString(15)) {}

QString OLMultipartFormData::contentTypeHeader() const { return QStringLiteral("multipart/form-data; boundary=") + m_boundary; }

QByteArray OLMultipartFormData::requestBody() const
{
    QByteArray body;
    // Without this, an empty list would still yield the closing delimiter.
    if (m_parts.isEmpty())
        return body;
    const QByteArray boundary = m_boundary.toUtf8();
    for (const OLFormDataPart &part : m_parts) {
        body += "--" + boundary + kCRLF;
        body += "Content-Disposition: form-data; name=\"" + part.name.toUtf8() + '"';
        if (part.fileName)
            body += "; filename=\"" + part.fileName->toUtf8() + '"';
        body += kCRLF;
        if (part.contentType)
            body += "Content-Type: " + part.contentType->toUtf8() + kCRLF;
        // The blank line ends the part's headers, with or without a Content-Type.
        body += kCRLF;
        body += part.data;
        body += kCRLF;
    }
    // With boundary "----abc", parts open with "------abc" and the body ends with "------abc--".
    body += "--" + boundary + "--" + kCRLF;
    return body;
}
