/*
 * Takes uploaded files and serves them again. The constructor routes PUT to put() and GET to
 * get(), which share the upload records in StandinState: put() fills a record that must already
 * exist there, and get() serves it once put() has marked it uploaded.
 */
#include "StorageService.h"

#include "StandinState.h"

#include <QCryptographicHash>

StorageService::StorageService(StandinState &state) : m_state(state), m_router(state)
{
    using C = Router::Context;
    m_router.add({"PUT", QStringLiteral("upload/{}"), {}, false, [this](const C &c) { return put(c); }, {}});
    m_router.add({"GET", QStringLiteral("files/{}"), {}, false, [this](const C &c) { return get(c); }, {}});
}

// Type, length and hash are checked before anything is written, so a refused PUT leaves the record
// as it was.
HttpResponse StorageService::put(const Router::Context &context)
{
    StandinState::Upload *upload = m_state.upload(context.params.value(0));
    if (!upload)
        return HttpResponse::error(404, QStringLiteral("no upload \"%1\"").arg(context.params.value(0)));
    const HttpRequest &request = context.request;
    const QByteArray contentType = request.header("Content-Type").value_or(QByteArray());
    // The whole header is compared: "text/plain; charset=utf-8" does not match "text/plain". A
    // missing header counts as empty.
    if (QString::fromUtf8(contentType) != upload->contentType)
        return HttpResponse::error(400, QStringLiteral("Content-Type \"%1\" is not the announced \"%2\"")
                                            .arg(QString::fromUtf8(contentType), upload->contentType));
    if (request.body.size() != upload->contentLength)
        return HttpResponse::error(
            400, QStringLiteral("%1 bytes received, %2 announced").arg(request.body.size()).arg(upload->contentLength));
    // toHex() writes lower case and the comparison is case-sensitive, so the announced hash must
    // be lower case as well.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(request.body, QCryptographicHash::Sha256).toHex());
    if (hash != upload->hash)
        return HttpResponse::error(400, QStringLiteral("the bytes do not have the announced SHA-256"));
    upload->data = request.body;
    upload->uploaded = true;
    return HttpResponse::json(200, QJsonObject());
}

// A file that was announced but not yet received gets the same 404 as an unknown ID.
HttpResponse StorageService::get(const Router::Context &context) const
{
    StandinState::Upload *upload = m_state.upload(context.params.value(0));
    if (!upload || !upload->uploaded)
        return HttpResponse::error(404, QStringLiteral("no stored file \"%1\"").arg(context.params.value(0)));
    HttpResponse response;
    response.body = upload->data;
    response.addHeader("Content-Type", upload->contentType.toUtf8());
    return response;
}
