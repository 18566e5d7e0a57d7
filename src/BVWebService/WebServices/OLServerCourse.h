#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"
#include "BVWebService/WebServices/OLServerAllowedAction.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A course of the signed-in instructor. Every member is optional when decoding; a
// course with an empty lmsType was made by hand.
struct OLServerCourse {
    QString name;
    QString courseId;
    bool isFavorite = false;
    QString syncKey;
    QList<OLServerAllowedAction> allowedActions;
    QString lmsType;
    QDateTime lastUpdated; // the moment the course was made or decoded, unless given
    QString status;
    QString error;

    OLServerCourse();

    bool isManaged() const { return !lmsType.isEmpty(); }

    static std::optional<OLServerCourse> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
