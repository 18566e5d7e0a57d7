#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One running, activatable application as the workspace reports it. The bundle URL is
// kept exactly as the application announced it (a folder's URL may end with "/").
struct OLRunningApplication {
    qint64 processIdentifier = 0;
    QString bundleIdentifier; // empty: the application has none
    QUrl bundleURL; // empty: the application has none
    QString localizedName;

    // {"processIdentifier": n, "bundleIdentifier": text, "bundleURL": text, "localizedName": text}
    QJsonObject toJson() const;
    // Nothing unless "processIdentifier" is a positive whole number; a missing or
    // non-text member of the others reads as empty.
    static std::optional<OLRunningApplication> fromJson(const QJsonObject &json);

    bool operator==(const OLRunningApplication &other) const = default;
};

Q_DECLARE_METATYPE(OLRunningApplication)
