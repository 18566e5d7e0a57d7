#pragma once

#include <QString>

// What the command line and POST /config set.
struct StandinConfig {
    QString applicationId = QStringLiteral("5d0b8f3a-2c47-4e91-b6a8-9f13e7c4d250");
    int pageSize = 50;
    bool checkHeaders = true;
    bool omitUploadUrl = false;
    QString signInUser = QStringLiteral("instructor-1");
    bool autoSubmitSignIn = true;
    // "form" (the sign-in works), "failing" (the page's connection is reset) or
    // "refusing" (the sign-in reaches the success page with cookies the gateway refuses).
    QString signInPage = QStringLiteral("form");
    int signInRedirectHops = 1; // "authenticate/continue" pages between the form and success
    // The password the form must carry; a wrong one is answered 401 with the form again.
    QString signInPassword = QStringLiteral("stand-in");
    // A frame inside the sign-in page: "none", "page" (it loads) or "failing" (its connection is reset).
    QString signInFrame = QStringLiteral("none");
    // When set, the first redirect after the form passes through this host name (of this
    // machine), as through an identity provider that sets a cookie of its own.
    QString signInViaHost;
    // When set, the account server answers every signed-address request with this address.
    QString signedUrl;
    bool defaultUser = true;
    // Devices that answer every question that opens (0: none).
    int simulatedParticipants = 0;
};
