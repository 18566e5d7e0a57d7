#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <optional>

// One topic of the quick-start guide: a card titled name, with the picture imageName of
// the application's images, and the video file (name with extension) among the bundle's
// resources. All four members are required in the guide file.
struct OLQuickStartGuideItem {
    static inline const QString kNameKey = QStringLiteral("Name");
    static inline const QString kDescriptionKey = QStringLiteral("Description");
    static inline const QString kImageNameKey = QStringLiteral("HelpImage");
    static inline const QString kVideoKey = QStringLiteral("VideoFile");

    QString name;
    QString description;
    QString imageName;
    QString video;

    // The main bundle's file of the video; nothing when video is empty or the bundle
    // has no such file. A name without an extension is looked up with an empty one.
    std::optional<QUrl> videoURL() const;

    static std::optional<OLQuickStartGuideItem> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

    bool operator==(const OLQuickStartGuideItem &) const = default;
};

Q_DECLARE_METATYPE(OLQuickStartGuideItem)
