#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The hosted-services stand-in for one test, reached through its control route.
class AnalyticsStandin {
public:
    AnalyticsStandin();

    bool isRunning() const { return m_process.isRunning(); }
    QString output() const { return m_process.output(); }
    const StandinControl &control() const { return m_control; }
    void addFault(const QByteArray &ruleJson) { m_control.send("POST", QStringLiteral("faults"), ruleJson); }
    // The bodies posted to "analytics", exactly as received, in arrival order.
    QList<QByteArray> analyticsBodies();
    // "na" of the stand-in's production list: every URL points at the stand-in.
    OLRegionPtr region();

private:
    StandinProcess m_process;
    StandinControl m_control{m_process};
};

// Parses JSON text; a null value when it does not parse.
OLJsonValue parseJson(const QByteArray &text);
// The member of an object, or null.
OLJsonValue member(const OLJsonValue &object, const QString &name);
