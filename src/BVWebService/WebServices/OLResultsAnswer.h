/*
 * Maps an answer choice to and from JSON, with three mandatory members and an optional "html" that
 * is left out when absent.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// One answer choice of a results-session question.
struct OLResultsAnswer {
    QString answerId;
    QString text;
    std::optional<QString> html;
    bool isCorrect = false;

    static std::optional<OLResultsAnswer> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLResultsAnswer answer;
        // The JSON key is "id", not the field's name; toJson must use the same key.
        answer.answerId = decoder.requiredString(QStringLiteral("id"));
        answer.text = decoder.requiredString(QStringLiteral("text"));
        // Missing and null both give nullopt, so a null "html" is dropped on encoding.
        answer.html = decoder.absentableString(QStringLiteral("html"));
        // The field's false default never stands in for a missing member; that fails the decode.
        answer.isCorrect = decoder.required<bool>(QStringLiteral("isCorrect"));
        if (decoder.failed())
            return std::nullopt;
        return answer;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("id"), answerId);
        encoder.add(QStringLiteral("text"), text);
        encoder.addIfPresent(QStringLiteral("html"), html);
        encoder.add(QStringLiteral("isCorrect"), isCorrect);
        return encoder.value();
    }
    // An absent html differs from an empty one here.
    bool operator==(const OLResultsAnswer &other) const = default;
};
