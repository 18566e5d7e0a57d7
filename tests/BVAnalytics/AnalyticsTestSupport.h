#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The hosted-services stand-in for one test, reached through its control route.
class AnalyticsStandin {
public:
    AnalyticsStandin();

    bool isRunning() const { return m_process.isRunning(); }
    std::optional<OLJsonValue> control(const QByteArray &method, const QString &path, const QByteArray &body = {});
    void addFault(const QByteArray &ruleJson) { control("POST", QStringLiteral("faults"), ruleJson); }
    // The bodies posted to "analytics", exactly as received, in arrival order.
    QList<QByteArray> analyticsBodies();
    // "na" of the stand-in's production list: every URL points at the stand-in.
    OLRegionPtr region();

private:
    StandinProcess m_process;
};

// Parses JSON text; a null value when it does not parse.
OLJsonValue parseJson(const QByteArray &text);
// The member of an object, or null.
OLJsonValue member(const OLJsonValue &object, const QString &name);
