/*
 * Reads and writes the list of errors in a refusal and answers whether a given reason is among
 * them.
 */
#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXBadRequestError.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QList>

#include <optional>

// The list form of a refusal's body.
struct OLPXBadRequestErrors {
    QList<OLPXBadRequestError> errors;

    // "errors" is required.
    static std::optional<OLPXBadRequestErrors> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXBadRequestErrors record;
        // An element whose type text is unrecognised still reads, as unknown, and does not fail
        // the list.
        record.errors = decoder.required<QList<OLPXBadRequestError>>(QStringLiteral("errors"));
        if (decoder.failed())
            return std::nullopt;
        return record;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("errors"), errors);
        return encoder.value();
    }

    // False for an empty list. Asking for unknown also finds errors whose type was missing or
    // unrecognised.
    bool contains(OLPXBadRequestErrorType type) const
    {
        for (const auto &error : errors)
            if (error.type == type)
                return true;
        return false;
    }

    bool operator==(const OLPXBadRequestErrors &other) const = default;
};
