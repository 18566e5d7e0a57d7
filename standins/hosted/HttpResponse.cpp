/*
 * Builds replies. The factories fill in status, body and Content-Type and leave the delivery
 * fields at their defaults for the caller to change. The JSON factories all end in rawJson and
 * redirect builds on html, so a header set there is already present when the outer factory adds
 * its own.
 */
#include "HttpResponse.h"

#include <QJsonDocument>

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value)
{
    // Only the first entry of that name changes, and it keeps its old spelling; later duplicates
    // stay.
    for (auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0) {
            entry.second = value;
            return;
        }
    }
    headers.append(std::make_pair(name, value));
}

HttpResponse HttpResponse::json(int status, const QJsonObject &object)
{
    return rawJson(status, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

HttpResponse HttpResponse::json(int status, const QJsonArray &array)
{
    return rawJson(status, QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The text becomes the body as it stands, without a check that it is JSON.
HttpResponse HttpResponse::rawJson(int status, const QByteArray &text)
{
    HttpResponse response;
    response.status = status;
    response.body = text;
    response.addHeader("Content-Type", "application/json; charset=utf-8");
    return response;
}

HttpResponse HttpResponse::error(int status, const QString &message)
{
    HttpResponse response = json(status, QJsonObject{{QStringLiteral("error"), message}});
    // rawJson has already added a Content-Type with a charset. Replacing it keeps a single header;
    // addHeader would leave two.
    response.setHeader("Content-Type", "application/json");
    return response;
}

HttpResponse HttpResponse::html(int status, const QString &page)
{
    HttpResponse response;
    response.status = status;
    response.body = page.toUtf8();
    response.addHeader("Content-Type", "text/html; charset=utf-8");
    return response;
}

HttpResponse HttpResponse::redirect(const QByteArray &location)
{
    HttpResponse response = html(302, QStringLiteral("<html><body>Moved</body></html>"));
    response.addHeader("Location", location);
    return response;
}

QByteArray HttpResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 426:
        return "Upgrade Required";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // A status outside the table still gets a phrase that is not empty: 418 gives "Status".
        return "Status";
    }
}
