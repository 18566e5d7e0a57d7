/*
 * Records each request as a ready-made JSON object and returns its index, through which the status
 * is filled in once known. Service, route path and method are also kept beside the JSON, so
 * toJson() can filter without unpacking it.
 */
#include "RequestLog.h"

#include "FaultRule.h"
#include "HttpRequest.h"

size_t RequestLog::append(const QString &service, const HttpRequest &request)
{
    // Name and value go in as pairs in an array, because a JSON object would lose the order and
    // merge repeated names.
    QJsonArray headers;
    for (const auto &[name, value] : request.headers)
        headers.append(QJsonArray{QString::fromUtf8(name), QString::fromUtf8(value)});
    QJsonArray query;
    for (const auto &[key, value] : request.query)
        query.append(QJsonArray{key, value});
    Entry entry;
    entry.service = service;
    entry.routePath = request.routePath();
    entry.method = QString::fromLatin1(request.method);
    entry.json = QJsonObject{
        {QStringLiteral("service"), service},
        {QStringLiteral("method"), entry.method},
        {QStringLiteral("target"), QString::fromUtf8(request.target)},
        {QStringLiteral("path"), QString::fromUtf8(request.rawPath)},
        {QStringLiteral("query"), query},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body"), QString::fromUtf8(request.body)},
        {QStringLiteral("bodyBase64"), QString::fromLatin1(request.body.toBase64())},
        {QStringLiteral("status"), 0},
    };
    m_entries.push_back(entry);
    return m_entries.size() - 1;
}

void RequestLog::setStatus(size_t index, int status)
{
    // An index past the end is ignored, as can happen when clear() ran after append().
    if (index < m_entries.size())
        m_entries[index].json.insert(QStringLiteral("status"), status);
}

QJsonArray RequestLog::toJson(const QString &service, const QString &path, const QString &method) const
{
    QString pattern = path;
    while (pattern.startsWith(QLatin1Char('/')))
        pattern.remove(0, 1);
    QJsonArray list;
    for (const auto &entry : m_entries) {
        if (!service.isEmpty() && entry.service != service)
            continue;
        // The test looks at path, not pattern: "/" still filters, with an empty pattern.
        if (!path.isEmpty() && !FaultRule::pathMatches(pattern, entry.routePath))
            continue;
        if (!method.isEmpty() && entry.method.compare(method, Qt::CaseInsensitive) != 0)
            continue;
        list.append(entry.json);
    }
    return list;
}
