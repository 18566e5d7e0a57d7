/*
 * Reads a bundle's version text and cuts it at the dots. The overloads taking a bundle fetch the
 * text with fullVersion() and pass it to the ones taking a string.
 */
#include "BVDataObjects/Extensions/OLBundleVersion.h"

#include <QStringList>
#include <QVariant>

namespace OLBundleVersion {

QString fullVersion(const std::shared_ptr<OLBundle> &bundle)
{
    if (!bundle)
        return QString();
    const QVariant value = bundle->infoValue(QStringLiteral("CFBundleVersion"));
    // A number under this key gives "" as well; it is not converted to text.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString majorVersion(const QString &fullVersion)
{
    if (fullVersion.isEmpty())
        return QString();
    return fullVersion.section(QLatin1Char('.'), 0, 0);
}

QString minorVersion(const QString &fullVersion)
{
    // "12.3.4" gives "3"; "12" splits into one component and gives "".
    const QStringList components = fullVersion.split(QLatin1Char('.'));
    return components.size() < 2 ? QString() : components[1];
}

QString majorVersion(const std::shared_ptr<OLBundle> &bundle) { return majorVersion(fullVersion(bundle)); }

QString minorVersion(const std::shared_ptr<OLBundle> &bundle) { return minorVersion(fullVersion(bundle)); }

} // namespace OLBundleVersion
