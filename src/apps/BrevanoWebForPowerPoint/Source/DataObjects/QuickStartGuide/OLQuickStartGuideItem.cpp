/*
 * Reads and writes one guide topic as a JSON object and finds its video in the main bundle. Both
 * JSON directions use the same four keys, so what toJson() writes fromJson() can read.
 */
#include "DataObjects/QuickStartGuide/OLQuickStartGuideItem.h"

#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "platform/OLBundle.h"

#include <QFileInfo>

std::optional<QUrl> OLQuickStartGuideItem::videoURL() const
{
    if (video.isEmpty())
        return std::nullopt;
    // "name.ext" is the resource "name" of type "ext"; the last dot splits them.
    const qsizetype dot = video.lastIndexOf(QLatin1Char('.'));
    // "intro.v2.mp4" gives "intro.v2" and "mp4". A leading dot does not split: ".mp4" stays whole,
    // with an empty type.
    const QString name = dot > 0 ? video.left(dot) : video;
    const QString type = dot > 0 ? video.mid(dot + 1) : QString();
    const QString path = OLBundle::main()->pathForResource(name, type);
    // A directory of that name is refused as well.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

std::optional<OLQuickStartGuideItem> OLQuickStartGuideItem::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return std::nullopt;
    OLQuickStartGuideItem item;
    // Decoding stops at the first member that fails, and the partly filled item is dropped.
    if (!OLJsonCoding::decode(*object, kNameKey, item.name) || !OLJsonCoding::decode(*object, kDescriptionKey, item.description)
        || !OLJsonCoding::decode(*object, kImageNameKey, item.imageName) || !OLJsonCoding::decode(*object, kVideoKey, item.video))
        return std::nullopt;
    return item;
}

OLJsonValue OLQuickStartGuideItem::toJson() const
{
    OLJsonObject object;
    object.insert(kNameKey, OLJsonValue(name));
    object.insert(kDescriptionKey, OLJsonValue(description));
    object.insert(kImageNameKey, OLJsonValue(imageName));
    object.insert(kVideoKey, OLJsonValue(video));
    return OLJsonValue(object);
}
