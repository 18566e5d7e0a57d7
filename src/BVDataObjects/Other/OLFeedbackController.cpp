#include "BVDataObjects/Other/OLFeedbackController.h"

#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLWorkspace.h"

std::optional<QUrl> OLFeedbackController::feedbackEmailUrl(const QString &subject)
{
    QUrl url(QStringLiteral("mailto:") + kOsterlinFeedbackEmail, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Everything outside the unreserved characters is encoded, "&" and "=" included,
    // so the subject stays one query item.
    const QByteArray encoded = QUrl::toPercentEncoding(subject);
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void OLFeedbackController::openFeedbackEmail(const QString &subject)
{
    if (auto url = feedbackEmailUrl(subject))
        OLWorkspace::openUrl(*url);
}
