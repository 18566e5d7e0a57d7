#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerCourse.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One session of the signed-in presenter that the service still holds open.
struct OLPXActiveSession {
    QString sessionId;
    QString currentState;
    bool isOrphaned = false; // lost its presenter; can be reclaimed
    QString apiVersion;
    QString pollingSessionId;
    std::optional<QDateTime> cleanUpTime; // when the service discards an orphaned session
    QString webSocketUrl;
    // Not part of the JSON form: the service client fills it for its own lost session.
    std::optional<OLServerCourse> course;

    // Every member is required but "cleanUpTime".
    static std::optional<OLPXActiveSession> fromJson(const OLJsonValue &json);
    // The seven JSON members, "cleanUpTime" only when present; never the course.
    OLJsonValue toJson() const;
};
