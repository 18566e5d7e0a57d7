#include "AnalyticsTestSupport.h"

#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "support/StandinValues.h"

#include <QJsonArray>
#include <QJsonObject>

AnalyticsStandin::AnalyticsStandin() : m_process(QStringLiteral(BV_HOSTED_STANDIN)) {}

QList<QByteArray> AnalyticsStandin::analyticsBodies()
{
    QList<QByteArray> bodies;
    // Bodies travel as Base64 inside the control route's JSON, so their bytes come back unchanged.
    for (const QJsonValue entry : m_control.requests(QStringLiteral("api"), QStringLiteral("analytics")))
        bodies << QByteArray::fromBase64(entry.toObject().value(QStringLiteral("bodyBase64")).toString().toLatin1());
    return bodies;
}

OLRegionPtr AnalyticsStandin::region() { return standinRegion(m_control); }

OLJsonValue parseJson(const QByteArray &text) { return OLJsonReader::parse(text).value_or(OLJsonValue()); }

OLJsonValue member(const OLJsonValue &object, const QString &name)
{
    const OLJsonObject *o = object.objectValue();
    const OLJsonValue *value = o ? o->value(name) : nullptr;
    return value ? *value : OLJsonValue();
}
