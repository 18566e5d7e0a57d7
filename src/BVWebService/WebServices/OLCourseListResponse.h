/*
 * Maps one page of a course listing from and to JSON, where fromJson gives a page only if both the
 * course list and the paging record decode, and toJson writes the same two keys back.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerCourse.h"
#include "BVWebService/WebServices/OLServerPagingInfo.h"

#include <QList>

#include <optional>

// One page of the course list; one bad course fails the page.
struct OLCourseListResponse {
    QList<OLServerCourse> courses;
    OLServerPagingInfo pagingInfo;

    static std::optional<OLCourseListResponse> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLCourseListResponse page;
        page.courses = decoder.requiredList<OLServerCourse>(QStringLiteral("courses"));
        page.pagingInfo = decoder.required<OLServerPagingInfo>(QStringLiteral("pagingInfo"));
        // Asked once after both reads, since the decoder remembers a failure from either; a
        // half-filled page is never returned.
        if (decoder.failed())
            return std::nullopt;
        return page;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("courses"), courses);
        encoder.add(QStringLiteral("pagingInfo"), pagingInfo);
        return encoder.value();
    }
};
