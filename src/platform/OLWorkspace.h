#pragma once

#include "platform/OLRunningApplication.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class OLNotificationCenter;

// The desktop workspace: hands URLs to the user's default programs, and tells which
// applications run and which one the user brought to the front.
//
// Linux has no such registry that names applications by bundle, so the applications
// that take part keep one of their own, private to the user, that works across
// processes and that any program can join by writing its documented form:
//
//   <socket folder>/com.osterlin.workspace/
//       The registry: a real folder of this user's with mode 0700 (any other is not used).
//   <socket folder>/com.osterlin.workspace/<pid>.json
//       One running, activatable application: the JSON object of
//       OLRunningApplication::toJson(), {"processIdentifier": <pid>, "bundleIdentifier":
//       "<id>", "bundleURL": "file:///…/Name.app/", "localizedName": "<name>"}, with
//       "processStartTime": <the process's start time, field 22 of /proc/<pid>/stat>
//       added, written by the application itself (mode 0600, renamed into place) and
//       removed when it quits. A record whose process no longer exists is ignored and
//       cleared away, and so is one whose start time is not that of the process now
//       holding the ID (its application ended without removing it and the ID was
//       reused). A record without a start time (an older writer's) is judged by the ID.
//   <socket folder>/com.osterlin.workspace.<pid>
//       A local socket (user only) on which process <pid> hears activations, from its
//       first use of notificationCenter() until it ends. Each activation is one message-port request
//       (OLMessagePortWire: big-endian 32-bit ID, big-endian 32-bit length, payload) with
//       the ID kActivationMessageID and the activated application's JSON object as the
//       payload, one request per connection.
//
// The socket folder is the message ports' ($XDG_RUNTIME_DIR, else a private folder named
// after the user ID in the temporary folder). An application that comes to the front
// reports it to every listening process with reportActivation(); each of them posts
// kDidActivateApplicationNotification on its notificationCenter(), on its listening
// thread, with the application (a QVariant holding an OLRunningApplication) under
// kApplicationKey in the user information.
class OLWorkspace {
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    static inline const QString kDidActivateApplicationNotification =
        QStringLiteral("NSWorkspaceDidActivateApplicationNotification");
    static inline const QString kApplicationKey = QStringLiteral("NSWorkspaceApplicationKey");
    static constexpr int kActivationMessageID = 1;
    static inline const QString kFolderName = QStringLiteral("com.osterlin.workspace");

    // Opens on the main thread; from another thread the request is queued there and
    // the answer is true once it has been queued.
    static bool openUrl(const QUrl &url);
    // Replaces the opener (an empty function restores the default) and answers the earlier one.
    static UrlOpener setUrlOpener(UrlOpener opener);

    // The workspace's own notification centre. From the first call on, this process
    // listens for activations (see above) until the platform shuts down.
    static OLNotificationCenter &notificationCenter();
    // Whether this process's activation socket is listening.
    static bool isListeningForActivations();

    // The applications whose records name a live process, in process-ID order.
    static QList<OLRunningApplication> runningApplications();
    // Records this process as a running application (its process ID replaces the
    // one given). False when the record cannot be written.
    static bool announceApplication(const OLRunningApplication &application);
    // Removes this process's record.
    static void withdrawApplication();
    // Tells every listening process that the application came to the front; answers
    // how many were told. Blocks for at most the message port's send time-out per
    // listener; a listener whose process has gone is cleared away.
    static int reportActivation(const OLRunningApplication &application);
};
