/*
 * Pairs a page of questions with its paging data and converts both to and from JSON, refusing the
 * result if either member is missing or malformed.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLResultsQuestion.h"
#include "BVWebService/WebServices/OLServerPagingInfo.h"

#include <QList>

#include <optional>

// The questions of a results session; one bad question fails the list.
struct OLResultsQuestionList {
    // Its maxResults counts items over all pages, so it can exceed questions.size(): 40 in total
    // with 25 here, for example.
    OLServerPagingInfo pagingInfo;
    QList<OLResultsQuestion> questions;

    static std::optional<OLResultsQuestionList> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLResultsQuestionList list;
        list.pagingInfo = decoder.required<OLServerPagingInfo>(QStringLiteral("pagingInfo"));
        list.questions = decoder.requiredList<OLResultsQuestion>(QStringLiteral("questions"));
        // Checked once for both reads, because a failed read returns an empty default.
        if (decoder.failed())
            return std::nullopt;
        return list;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("pagingInfo"), pagingInfo);
        encoder.add(QStringLiteral("questions"), questions);
        return encoder.value();
    }
};
