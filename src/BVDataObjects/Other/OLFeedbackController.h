#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The feedback e-mail, handed to the user's default mail program.
class OLFeedbackController {
public:
    // "mailto:" + the feedback address with one "subject" query item holding the
    // subject, percent-encoded; nothing when no URL can be built.
    static std::optional<QUrl> feedbackEmailUrl(const QString &subject);
    // Opens that URL through OLWorkspace; does nothing when there is none.
    static void openFeedbackEmail(const QString &subject);
};
