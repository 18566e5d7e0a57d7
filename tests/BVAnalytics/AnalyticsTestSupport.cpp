#include "AnalyticsTestSupport.h"

#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "platform/OLNetwork.h"

#include <QUrl>

namespace {
QString standinProgram()
{
#ifdef BV_HOSTED_STANDIN
    return QStringLiteral(BV_HOSTED_STANDIN);
#else
    return QString();
#endif
}
} // namespace

AnalyticsStandin::AnalyticsStandin() : m_process(standinProgram()) {}

std::optional<OLJsonValue> AnalyticsStandin::control(const QByteArray &method, const QString &path, const QByteArray &body)
{
    OLHttpRequest request;
    request.url = QUrl(m_process.baseUrl(QStringLiteral("control")) + path);
    request.method = method;
    request.body = body;
    request.handleCookies = false;
    if (!body.isEmpty())
        request.headers = {{"Content-Type", "application/json"}};
    const OLHttpResponse response = OLNetwork::shared().sendSync(request);
    if (response.statusCode < 200 || response.statusCode > 299)
        return std::nullopt;
    return OLJsonReader::parse(response.body);
}

QList<QByteArray> AnalyticsStandin::analyticsBodies()
{
    QList<QByteArray> bodies;
    const auto reply = control("GET", QStringLiteral("requests?service=api&path=analytics"));
    if (!reply)
        return bodies;
    const OLJsonValue list = member(*reply, QStringLiteral("requests"));
    if (!list.arrayValue())
        return bodies;
    for (const auto &entry : *list.arrayValue())
        bodies << QByteArray::fromBase64(member(entry, QStringLiteral("bodyBase64")).stringValue().value_or(QString()).toLatin1());
    return bodies;
}

OLRegionPtr AnalyticsStandin::region()
{
    const auto reply = control("GET", QStringLiteral("regions?endpoint=production"));
    if (!reply)
        return nullptr;
    const OLJsonValue list = member(*reply, QStringLiteral("regions"));
    if (!list.arrayValue() || list.arrayValue()->isEmpty())
        return nullptr;
    return OLRegion::fromJson(list.arrayValue()->first());
}

OLJsonValue parseJson(const QByteArray &text) { return OLJsonReader::parse(text).value_or(OLJsonValue()); }

OLJsonValue member(const OLJsonValue &object, const QString &name)
{
    const OLJsonObject *o = object.objectValue();
    const OLJsonValue *value = o ? o->value(name) : nullptr;
    return value ? *value : OLJsonValue();
}
