/*
 * Carries sign-in cookies from a parent process to a child through a pipe. On the parent's side
 * attach() encodes the cookies, fills the pipe and notes the read end on the QProcess, where
 * closeParentEnd() finds it after the start. On the child's side takeHandedOverCookies() takes the
 * descriptor number from the environment, reads to the end and decodes; without that variable it
 * falls back to the settings.
 */
#include "BVSignIn/SignIn/OLSignInHandOver.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVSettings/Settings/OLSettingsController.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QVariant>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {
const QString kComponent = QStringLiteral("OLSignInHandOver");
const char *kReadEndProperty = "bvSignInHandOverReadEnd";

void log(const QString &message, OLLogLevel level = OLLogLevel::info)
{
    OLLogger::sharedLogger()->logMessage(message, kComponent, level);
}

// Goes on after a short write and retries one interrupted by a signal; a result of 0 counts as
// failure, so the loop cannot spin.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}
} // namespace

QByteArray OLSignInHandOver::encode(const QList<QNetworkCookie> &cookies)
{
    QByteArray bytes;
    // Base64 text holds no line break, so '\n' can only be the end of a cookie.
    for (const QNetworkCookie &cookie : cookies)
        bytes += cookie.toRawForm(QNetworkCookie::Full).toBase64() + '\n';
    return bytes;
}

std::optional<QList<QNetworkCookie>> OLSignInHandOver::decode(const QByteArray &bytes)
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const auto decoded = QByteArray::fromBase64Encoding(line.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue;
        const QList<QNetworkCookie> parsed = QNetworkCookie::parseCookies(*decoded);
        // parseCookies() may answer several cookies or a nameless one; a line counts only when it
        // gives exactly one with a name.
        if (parsed.size() == 1 && !parsed.first().name().isEmpty())
            cookies << parsed.first();
    }
    if (cookies.isEmpty())
        return std::nullopt;
    return cookies;
}

bool OLSignInHandOver::attach(QProcess &process, const QList<QNetworkCookie> &cookies)
{
    const QByteArray bytes = encode(cookies);
    if (bytes.size() > kMaximumBytes) {
        log(QStringLiteral("Sign-in hand-over too large"), OLLogLevel::warning);
        return false;
    }
    int fds[2];
    // Close-on-exec from the start keeps both ends out of any other process started meanwhile. The
    // child must not hold the write end either, or its read would never reach the end.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        log(QStringLiteral("Sign-in hand-over pipe failed"), OLLogLevel::warning);
        return false;
    }
    // The whole hand-over fits the pipe's buffer (64 KiB), so the write never waits
    // for the child.
    const bool written = writeAll(fds[1], bytes);
    ::close(fds[1]);
    if (!written) {
        ::close(fds[0]);
        log(QStringLiteral("Sign-in hand-over write failed"), OLLogLevel::warning);
        return false;
    }
    const int readEnd = fds[0];
    // An empty environment means that the child inherits the parent's. Inserting one variable
    // would end that and leave the child with nothing else, so the system's is copied first.
    QProcessEnvironment environment = process.processEnvironment();
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kEnvironmentKey), QString::number(readEnd));
    process.setProcessEnvironment(environment);
    process.setProperty(kReadEndProperty, readEnd);
    // Only this descriptor crosses exec; everything else keeps close-on-exec.
    process.setChildProcessModifier([readEnd] { ::fcntl(readEnd, F_SETFD, 0); });
    return true;
}

void OLSignInHandOver::closeParentEnd(QProcess &process)
{
    const QVariant readEnd = process.property(kReadEndProperty);
    if (!readEnd.isValid())
        return;
    ::close(readEnd.toInt());
    // An invalid value removes the property, so a second call returns early instead of closing a
    // number that may by then belong to another file.
    process.setProperty(kReadEndProperty, QVariant());
}

std::optional<QList<QNetworkCookie>> OLSignInHandOver::takeHandedOverCookies()
{
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const QByteArray named = qgetenv(kEnvironmentKey);
    if (!named.isEmpty()) {
        ::unsetenv(kEnvironmentKey);
        bool ok = false;
        const int fd = named.toInt(&ok);
        // Descriptors 0 to 2 are the standard streams and are never taken for a pipe.
        if (!ok || fd < 3) {
            log(QStringLiteral("Sign-in hand-over descriptor is not usable"), OLLogLevel::warning);
            return std::nullopt;
        }
        QByteArray bytes;
        char buffer[4096];
        // Exactly 61440 bytes still pass: the loop reads once more and finds the end. One byte
        // more stops it, and the whole hand-over is refused below.
        while (bytes.size() <= kMaximumBytes) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            bytes.append(buffer, n);
        }
        ::close(fd);
        if (bytes.size() > kMaximumBytes) {
            log(QStringLiteral("Sign-in hand-over too large"), OLLogLevel::warning);
            return std::nullopt;
        }
        return decode(bytes);
    }
    // A hand-over stored by an earlier release: read once, then gone.
    const auto system = OLSettingsController::sharedInstance()->systemSettings();
    std::optional<QList<QNetworkCookie>> stored = system->dashboardRememberedUserData();
    if (stored)
        system->setDashboardRememberedUserData(std::nullopt);
    // handleAutoSignIn() takes even an empty list as handed over, so an empty one becomes nothing
    // here and the remembered cookies keep their turn.
    if (stored && stored->isEmpty())
        return std::nullopt;
    return stored;
}
