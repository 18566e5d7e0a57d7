#include "PollingService.h"

HttpResponse PollingService::handle(const HttpRequest &request)
{
    return HttpResponse::error(404, QStringLiteral("no route for %1 /%2")
                                        .arg(QString::fromLatin1(request.method), request.routePath()));
}
