#pragma once

#include "BVWebService/WebServices/OLServerCourse.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The application's handle of the running hosted session. No JSON form.
struct OLPXSession {
    QString sessionId;
    QString webSocketUrl;
    QDateTime startTime; // the moment the record was made, unless set
    QString pollingSessionId;
    QString sessionName;
    std::optional<OLServerCourse> course;

    OLPXSession();
};
