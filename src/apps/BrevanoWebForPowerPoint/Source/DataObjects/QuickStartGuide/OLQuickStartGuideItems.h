#pragma once

#include "DataObjects/QuickStartGuide/OLQuickStartGuideItem.h"

#include "BVDataObjects/FileSystem/OLFileSystem.h"

#include <QList>

#include <memory>

// The quick-start guide as read from the bundle resource "QuickStartGuide.json": a JSON
// array of topics. A missing, unreadable or malformed file, or one topic that lacks a
// member, leaves the guide empty.
class OLQuickStartGuideItems {
public:
    static inline const QString kResourceName = QStringLiteral("QuickStartGuide");
    static inline const QString kResourceType = QStringLiteral("json");

    OLQuickStartGuideItems();

    QList<OLQuickStartGuideItem> items() const { return m_items; }
    std::shared_ptr<OLFileSystemProtocol> fileSystem() const { return m_fileSystem; }

    void loadItems();

private:
    QList<OLQuickStartGuideItem> m_items;
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
};
