#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <memory>
#include <optional>

// The question to open for polling, written in its own kind's form.
struct OLPXPresentationPollingRequest {
    OLPXQuestionPtr question = std::make_shared<OLPXQuestion>();

    // "question" is required and read as a base question, whatever kind was sent.
    static std::optional<OLPXPresentationPollingRequest> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLPXPresentationPollingRequest request;
        request.question = decoder.required<OLPXQuestionPtr>(QStringLiteral("question"));
        if (decoder.failed() || !request.question)
            return std::nullopt;
        return request;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("question"), question);
        return encoder.value();
    }
};
