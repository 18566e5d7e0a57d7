/*
 * Prints Qt values as readable text when an expectation fails. Strings, byte arrays and URLs go
 * through printQuoted(), variants and single JSON values through QDebug, and JSON objects and
 * arrays as compact JSON.
 */
#include "support/Printers.h"

#include <QDebug>
#include <QJsonDocument>

#include <ostream>

namespace {
// Quoted UTF-8 with quotes, backslashes and control characters escaped.
void printQuoted(const QByteArray &utf8, bool bytes, std::ostream *os)
{
    *os << '"';
    for (const char c : utf8) {
        // Where plain char is signed, bytes from 0x80 up are negative and would index outside the
        // hex table. Byte 0x1B prints as \x1b.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            *os << '\\' << c;
        else if (c == '\n')
            *os << "\\n";
        else if (c == '\r')
            *os << "\\r";
        else if (c == '\t')
            *os << "\\t";
        else if (u < 0x20 || u == 0x7F || (bytes && u >= 0x80)) {
            static const char hex[] = "0123456789abcdef";
            *os << "\\x" << hex[u >> 4] << hex[u & 0xF];
        } else
            *os << c;
    }
    *os << '"';
}

template <typename T>
QByteArray debugText(const T &value)
{
    QString text;
    // The temporary QDebug ends with this statement, so its text is complete before the next line
    // reads it.
    QDebug(&text).nospace() << value;
    return text.toUtf8();
}
} // namespace

// Passing false keeps UTF-8 sequences whole: é prints as itself here, but as \xc3\xa9 from a
// QByteArray.
void PrintTo(const QString &value, std::ostream *os) { printQuoted(value.toUtf8(), false, os); }

// Bytes that are not printable ASCII as \xNN, so binary data stays readable.
void PrintTo(const QByteArray &value, std::ostream *os) { printQuoted(value, true, os); }

void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(value.at(i), os);
    }
    *os << ']';
}

void PrintTo(const QVariant &value, std::ostream *os) { *os << debugText(value).constData(); }

void PrintTo(const QUrl &value, std::ostream *os) { printQuoted(value.toEncoded(), true, os); }

void PrintTo(const QJsonValue &value, std::ostream *os) { *os << debugText(value).constData(); }

void PrintTo(const QJsonObject &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).constData();
}

void PrintTo(const QJsonArray &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).constData();
}
