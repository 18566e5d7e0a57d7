#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A strict JSON reader (RFC 8259) that keeps member order and exact numbers.
// Input from outside is hostile: invalid UTF-8, bad escapes, control characters,
// trailing garbage, nesting deeper than maxDepth or text above maxInputBytes
// give an error, never a crash. A duplicate member name keeps the last value.
// Numbers: an integer literal is read as signed 64-bit, else unsigned 64-bit,
// else double; a literal with a fraction or exponent as double; a literal whose
// magnitude overflows double is an error.
class OLJsonReader {
public:
    struct Options {
        int maxDepth = 512;
        qsizetype maxInputBytes = qsizetype(256) * 1024 * 1024;
    };

    struct Error {
        QString message;
        qsizetype offset = 0; // byte offset into the UTF-8 text
    };

    static std::optional<OLJsonValue> parse(const QByteArray &utf8, Error *error = nullptr);
    static std::optional<OLJsonValue> parse(const QByteArray &utf8, const Options &options, Error *error = nullptr);
    static std::optional<OLJsonValue> parse(const QString &text, Error *error = nullptr);
};
