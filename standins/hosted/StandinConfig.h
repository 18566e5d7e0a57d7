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
    bool defaultUser = true;
    // Devices that answer every question that opens (0: none).
    int simulatedParticipants = 0;
};
