#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QString>

#include <optional>

class QProcess;

// Hands the web application's sign-in cookies to the add-in application it starts,
// without leaving them in the preferences: the child inherits the read end of a pipe
// that holds them, named by an environment variable, and reads it once at start.
class OLSignInHandOver {
public:
    OLSignInHandOver() = delete;

    // The environment variable naming the inherited descriptor.
    static inline const char *kEnvironmentKey = "BREVANO_SIGNIN_HANDOVER_FD";
    // Larger hand-overs are refused (far above any real cookie set).
    static constexpr qsizetype kMaximumBytes = 60 * 1024;

    // Parent side, main thread, before process.start(): fills a pipe with the cookies
    // and arranges for the child to inherit its read end. False (and nothing
    // arranged) when the cookies are too many or the pipe cannot be made. The pipe's
    // parent copy is closed by closeParentEnd() once the child has started or failed.
    static bool attach(QProcess &process, const QList<QNetworkCookie> &cookies);
    static void closeParentEnd(QProcess &process);

    // Child side: the handed-over cookies, read once and the descriptor closed (a
    // second call answers nothing). Without a hand-over pipe, the stored
    // "dashboardRememberedUserData" is read and deleted at once, so it is never
    // read twice. Nothing when neither holds cookies.
    static std::optional<QList<QNetworkCookie>> takeHandedOverCookies();

    // The pipe's text form: one base64 line per cookie (its full raw form).
    static QByteArray encode(const QList<QNetworkCookie> &cookies);
    // Lines that do not decode are skipped; nothing when no line is a cookie.
    static std::optional<QList<QNetworkCookie>> decode(const QByteArray &bytes);
};
