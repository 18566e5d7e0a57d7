/*
 * Injects a script into the frames of a web page and turns the console lines it writes back into
 * Qt signals. The constructor builds the script's source and adds it to this page's own script
 * collection, from which the engine runs it as a document is created. Its lines come back through
 * javaScriptConsoleMessage, which checks their source and prefix before it picks a signal. Script
 * and parser share the prefix and the words after it, so both must change together.
 */
#include "BVUI/UI/Web/OLProbedWebPage.h"

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace {

// Also the tail of the source id that javaScriptConsoleMessage compares, so the script must be
// registered under this very name.
const QString kProbe = QStringLiteral("OLFrameProbe");
const QString kPrefix = QStringLiteral("OLFrameProbe:");

// The engine shows its own error page (scheme "chrome-error") in a frame that got no page.
QString probeSource(bool probeFrameStatus)
{
    // arg() fills in the prefix before the status part is appended, so only this first piece may
    // hold the placeholder.
    QString source = QStringLiteral("(function () {"
                                    " var p = '%1';"
                                    " if (window === window.top) { console.info(p + 'document'); return; }"
                                    " if (location.protocol === 'chrome-error:') { console.error(p + 'failed'); return; }")
                         .arg(kPrefix);
    // HEAD brings the status without the body. A fetch that fails outright is ignored; only an
    // answer outside 200 to 299 is reported.
    if (probeFrameStatus)
        source += QStringLiteral(" if (location.protocol !== 'http:' && location.protocol !== 'https:') return;"
                                 " fetch(location.href, {method: 'HEAD', cache: 'no-store', credentials: 'same-origin'})"
                                 "  .then(function (r) { if (!r.ok) console.error(p + 'status ' + r.status); },"
                                 "        function () {});");
    return source + QStringLiteral(" })();");
}

} // namespace

OLProbedWebPage::OLProbedWebPage(QWebEngineProfile *profile, bool probeFrameStatus, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    QWebEngineScript probe;
    probe.setName(kProbe);
    probe.setWorldId(QWebEngineScript::ApplicationWorld);
    probe.setInjectionPoint(QWebEngineScript::DocumentCreation);
    probe.setRunsOnSubFrames(true);
    probe.setSourceCode(probeSource(probeFrameStatus));
    scripts().insert(probe);
}

void OLProbedWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &message, int,
                                               const QString &sourceId)
{
    // Only our own script's lines; the page's can pretend nothing, as they come from elsewhere.
    if (sourceId != QStringLiteral("userscript:") + kProbe || !message.startsWith(kPrefix))
        return;
    const QString what = message.mid(kPrefix.size());
    if (what == QLatin1String("document")) {
        emit mainDocumentArrived();
    } else if (what == QLatin1String("failed")) {
        emit subFrameLoadFailed();
    } else if (what.startsWith(QLatin1String("status "))) {
        bool ok = false;
        // Skips the seven characters of "status ": "status 404" leaves "404". Text that is no
        // number emits nothing.
        const int status = what.mid(7).toInt(&ok);
        if (ok)
            emit subFrameHttpError(status);
    }
}
