#pragma once

#include "HttpRequest.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// One reply and how it is to be delivered (whole, slowly, cut short or not at all).
struct HttpResponse {
    int status = 200;
    HttpHeaderList headers;
    QByteArray body;

    bool sendContentLength = true; // false: the body ends when the connection closes
    qsizetype truncateAt = -1; // >= 0: only this many body bytes, then close
    bool reset = false; // reset the connection instead of answering
    bool close = false; // close after this reply
    int chunkDelayMs = 0; // > 0: body in chunks with this pause between them
    int chunkSize = 65536;

    void setHeader(const QByteArray &name, const QByteArray &value); // replaces one of that name
    void addHeader(const QByteArray &name, const QByteArray &value) { headers.append(std::make_pair(name, value)); }

    static HttpResponse json(int status, const QJsonObject &object);
    static HttpResponse json(int status, const QJsonArray &array);
    static HttpResponse rawJson(int status, const QByteArray &text);
    static HttpResponse error(int status, const QString &message);
    static HttpResponse html(int status, const QString &page);
    static HttpResponse redirect(const QByteArray &location);
    static QByteArray reasonPhrase(int status);
};
