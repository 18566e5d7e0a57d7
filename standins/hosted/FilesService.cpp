/*
 * Serves update files from the shared state under "updates/<name>", and a file's signature under
 * the same name with ".sig" added. The transfer settings stored with a file shape its response,
 * while a signature goes out with the default ones.
 */
#include "FilesService.h"

#include "StandinState.h"

HttpResponse FilesService::handle(const HttpRequest &request)
{
    const QStringList &segments = request.segments;
    if ((request.method != "GET" && request.method != "HEAD") || segments.size() != 2 || segments[0] != QLatin1String("updates"))
        return HttpResponse::error(404, QStringLiteral("no such file"));
    QString name = segments[1];
    bool signature = false;
    auto found = m_state.updateFiles.constFind(name);
    // The exact name is tried first, so a stored file whose own name ends in ".sig" is served as a
    // file.
    if (found == m_state.updateFiles.constEnd() && name.endsWith(QLatin1String(".sig"))) {
        found = m_state.updateFiles.constFind(name.chopped(4));
        signature = true;
    }
    if (found == m_state.updateFiles.constEnd() || (signature && !found->signature))
        return HttpResponse::error(404, QStringLiteral("no such file"));

    HttpResponse response;
    response.addHeader("Content-Type", "application/octet-stream");
    if (signature) {
        response.body = *found->signature;
        return response;
    }
    response.body = found->data;
    response.sendContentLength = found->contentLength;
    response.chunkDelayMs = found->chunkDelayMs;
    response.chunkSize = found->chunkSize;
    return response;
}
