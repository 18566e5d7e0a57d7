/*
 * Loads the guide's topics from the bundle in one pass: locate, read, decode as UTF-8, parse.
 */
#include "DataObjects/QuickStartGuide/OLQuickStartGuideItems.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "platform/OLBundle.h"

#include <QStringDecoder>

OLQuickStartGuideItems::OLQuickStartGuideItems() : m_fileSystem(std::make_shared<OLFileSystem>()) {}

void OLQuickStartGuideItems::loadItems()
{
    // Cleared first, so that each early return leaves an empty guide rather than the topics of an
    // earlier load.
    m_items.clear();
    const QString path = OLBundle::main()->pathForResource(kResourceName, kResourceType);
    if (path.isEmpty())
        return;
    const std::optional<QByteArray> bytes = m_fileSystem->contentsOfFile(path);
    if (!bytes)
        return;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(*bytes);
    // The decoder reports bad bytes only after decoding; without this check they would pass on as
    // replacement characters.
    if (utf8.hasError())
        return;
    if (auto items = OLJsonCoding::objectFromJsonString<QList<OLQuickStartGuideItem>>(text))
        m_items = std::move(*items);
}
