/*
 * Maps typed properties onto string keys in the storage held by the base class, so a getter
 * converts on each call and a setter writes straight through. The path and the port are handed to
 * the storage as they are, the region is kept as JSON text, rectangles as brace-formatted text,
 * and cookie lists as an encrypted archive. The two cookie properties share one pair of helpers
 * and the two rectangle properties another, differing only in the key. Entries that cannot be read
 * come back as null, nullopt or zeros, not as errors.
 */
#include "BVSettings/Settings/DataObjects/OLSystemSettings.h"

#include "BVCrypto/Encryption/OLPasswordEncryption.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVSettings/Settings/DataObjects/OLCookieArchive.h"

#include <QLocale>
#include <QRegularExpression>

OLSystemSettings::OLSystemSettings() = default;

OLSystemSettings::OLSystemSettings(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage)
    : OLBaseSettingObject(settingStorage)
{}

std::shared_ptr<OLSystemSettings> OLSystemSettings::fromJson(const OLJsonValue &json)
{
    if (!json.isObject())
        return nullptr;
    return std::make_shared<OLSystemSettings>();
}

// The explicit qint64 matters when these defaults land in a memory storage, whose integer read
// accepts only Int and LongLong values.
QVariantMap OLSystemSettings::defaults() const { return {{kPowerPointSocketPortKey, qint64(14217)}}; }

QString OLSystemSettings::preferredPowerPointPath() const { return settingStorage()->stringForKey(kPreferredPowerPointPathKey); }
void OLSystemSettings::setPreferredPowerPointPath(const QString &path)
{
    settingStorage()->setString(path, kPreferredPowerPointPathKey);
}

OLRegionPtr OLSystemSettings::selectedRegion() const
{
    const QString text = settingStorage()->stringForKey(kSelectedRegionKey);
    // A key that holds nothing and one that holds empty text both mean that no region is selected.
    if (text.isEmpty())
        return nullptr;
    return OLRegion::fromJsonString(text);
}

void OLSystemSettings::setSelectedRegion(const OLRegionPtr &region)
{
    if (!region) {
        settingStorage()->removeObject(kSelectedRegionKey);
        return;
    }
    const auto text = OLJsonWriter::writeString(region->toJson());
    // When the writer yields no text, the region stored earlier stays in place.
    if (text && !text->isEmpty())
        settingStorage()->setString(*text, kSelectedRegionKey);
}

std::optional<QList<QNetworkCookie>> OLSystemSettings::rememberedUserData() const { return cookies(kRememberedUserDataKey); }
void OLSystemSettings::setRememberedUserData(const std::optional<QList<QNetworkCookie>> &list)
{
    setCookies(list, kRememberedUserDataKey);
}
std::optional<QList<QNetworkCookie>> OLSystemSettings::dashboardRememberedUserData() const
{
    return cookies(kDashboardRememberedUserDataKey);
}
void OLSystemSettings::setDashboardRememberedUserData(const std::optional<QList<QNetworkCookie>> &list)
{
    setCookies(list, kDashboardRememberedUserDataKey);
}

// The password is built when needed and never kept or logged.
std::optional<QList<QNetworkCookie>> OLSystemSettings::cookies(const QString &key) const
{
    const auto data = settingStorage()->dataForKey(key);
    if (!data)
        return std::nullopt;
    OLPasswordEncryption encryption(OLString::primaryMACAddress());
    const OLEncryptionResult plain = encryption.decrypt(*data);
    // A missing entry, a failed decryption and an empty plaintext all end as nullopt, so a caller
    // sees unreadable cookies exactly as if none had been stored.
    if (!plain.isSuccess() || plain.data.isEmpty())
        return std::nullopt;
    return OLCookieArchive::unarchive(plain.data);
}

void OLSystemSettings::setCookies(const std::optional<QList<QNetworkCookie>> &list, const QString &key)
{
    // Only nullopt erases the entry; an empty list is a value of its own and goes through
    // archiving and encryption.
    if (!list) {
        settingStorage()->removeObject(key);
        return;
    }
    OLPasswordEncryption encryption(OLString::primaryMACAddress());
    const OLEncryptionResult sealed = encryption.encrypt(OLCookieArchive::archivedData(*list));
    // A failed encryption (no hardware address, no key) keeps what was stored before.
    if (!sealed.isSuccess() || sealed.data.isEmpty())
        return;
    settingStorage()->setData(sealed.data, key);
}

QRectF OLSystemSettings::redozivPosition() const { return rect(kRedozivPositionKey); }
void OLSystemSettings::setRedozivPosition(const QRectF &r) { setRect(r, kRedozivPositionKey); }
QRectF OLSystemSettings::zephylRedozivPosition() const { return rect(kZephylRedozivPositionKey); }
void OLSystemSettings::setZephylRedozivPosition(const QRectF &r) { setRect(r, kZephylRedozivPositionKey); }

// This does not consult defaults(): the port reads as 14217 only when that default has been
// registered with the storage, and as 0 when nothing is stored or registered.
qint64 OLSystemSettings::powerPointSocketPort() const { return settingStorage()->integerForKey(kPowerPointSocketPortKey); }
void OLSystemSettings::setPowerPointSocketPort(qint64 port) { settingStorage()->setInteger(port, kPowerPointSocketPortKey); }

namespace {
QString numberText(double value)
{
    // Infinity and NaN print as words that the pattern in rectFromString() does not match, so the
    // numbers after them would move up one slot. Writing 0 keeps four numbers in the text.
    if (!std::isfinite(value))
        value = 0;
    // The shortest form that still reads back as the same double, so 0.1 is written as 0.1 and not
    // with trailing noise digits.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

QString OLSystemSettings::stringFromRect(const QRectF &r)
{
    // For example, x 10, y 20.5, width 300 and height 200 give {{10, 20.5}, {300, 200}}.
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(numberText(r.x()), numberText(r.y()), numberText(r.width()), numberText(r.height()));
}

QRectF OLSystemSettings::rectFromString(const QString &text)
{
    // Matches signed decimals with an optional exponent. The braces and commas are never checked,
    // so {{10, 20}, {300 still gives x 10, y 20 and width 300, with height left at 0.
    static const QRegularExpression number(QStringLiteral(R"([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)"));
    double values[4] = {0, 0, 0, 0};
    int found = 0;
    // Only the first 1000 characters are scanned, which bounds the work on an overlong stored
    // text.
    auto it = number.globalMatch(text.left(1000));
    while (found < 4 && it.hasNext()) {
        bool ok = false;
        const double v = it.next().captured(0).toDouble(&ok);
        // A number beyond the range of double, such as 1e999, still uses up its slot as 0, so the
        // numbers after it keep their places.
        values[found++] = ok && std::isfinite(v) ? v : 0;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

QRectF OLSystemSettings::rect(const QString &key) const
{
    const QString text = settingStorage()->stringForKey(key);
    if (text.isEmpty())
        return QRectF();
    return rectFromString(text);
}

void OLSystemSettings::setRect(const QRectF &r, const QString &key) { settingStorage()->setString(stringFromRect(r), key); }
