/*
 * Reads and writes settings through a preferences object chosen by domain name. A typed read goes
 * through typedValue(), which takes the stored value or else the registered default and passes it
 * to one converter; where that yields nothing, the getter returns false, 0, empty text or nullopt.
 * The setters for booleans, numbers and text first read the current value the same way and skip
 * the write when it is equal. The standard domain is shared by the process and looked up at
 * construction, so changing it affects only storages created later, while setSettingsGroup() moves
 * a single instance to another domain.
 */
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"

#include "platform/OLPreferences.h"


#include <cmath>

namespace {

// Guards standardDomainName(). It is never freed, so it stays usable during static destruction.
std::mutex &standardDomainMutex()
{
    static auto *mutex = new std::mutex;
    return *mutex;
}

// Returns a reference to shared text, so callers must hold standardDomainMutex() for as long as
// they use it.
QString &standardDomainName()
{
    static auto *name = new QString(OLPreferences::sharedDomain());
    return *name;
}

// A suite name becomes a file name in the configuration folder, so only plain
// identifier characters are accepted.
bool isUsableSuiteName(const QString &name)
{
    // Checked by hand rather than by a regular expression, whose engine would stay resident.
    const auto allowed = [](QChar c, bool first) {
        // Only ASCII letters and digits may come first, so team-1.a passes while .team and -team
        // do not.
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')
               || (!first && (c == u'.' || c == u'_' || c == u'-'));
    };
    // Single dots are allowed inside a name but two in a row are not: a.b passes and a..b fails.
    if (name.isEmpty() || name.size() > 200 || name.contains(QStringLiteral("..")))
        return false;
    for (qsizetype i = 0; i < name.size(); ++i)
        if (!allowed(name.at(i), i == 0))
            return false;
    return true;
}

// The preferences file gives every value back as text (bytes excepted), while this
// process's own writes read back in the type they were written in; both forms read.
std::optional<bool> toBool(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // Any non-zero integer counts as true. Floating-point values have no case here and end as
        // nullopt, which boolForKey() turns into false.
        return v.toLongLong() != 0;
    case QMetaType::QString: {
        const QString s = v.toString().trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("yes") || s == QLatin1String("1"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("no") || s == QLatin1String("0"))
            return false;
        // Other words, such as on, are not guessed at and also read as false in the end.
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<qint64> toInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return v.toLongLong();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Only whole numbers convert: 3.0 gives 3, while 3.5 gives nothing. The bound lies just
        // under 2^63, about 9.223e18, because converting a double outside the range of qint64 is
        // undefined behaviour.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
            return qint64(d);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        // Tried before the double route because a double cannot hold every integer above 2^53:
        // 9007199254740993 would come back as 9007199254740992.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        // Text such as 1e3 or 42.0 fails as an integer but converts here to 1000 or 42. The nested
        // call gets a Double, so it goes no deeper than one level.
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? toInteger(QVariant(d)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<double> toDouble(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(d) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// Numbers and booleans are given as text too, with booleans spelled in words that toBool() reads
// back. Bytes are not turned into text and give nullopt.
std::optional<QString> toText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toString();
    default:
        return std::nullopt;
    }
}

std::optional<QByteArray> toBytes(const QVariant &v)
{
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return std::nullopt;
}

} // namespace

OLSettingStorage::OLSettingStorage() : OLSettingStorage(OLPreferences::forDomain(standardDomain())) {}

// The preferences object must not be null, because reads and writes dereference it without a
// check.
OLSettingStorage::OLSettingStorage(const std::shared_ptr<OLPreferences> &preferences) : m_userDefaults(preferences) {}

QString OLSettingStorage::standardDomain()
{
    std::lock_guard lock(standardDomainMutex());
    return standardDomainName();
}

void OLSettingStorage::setStandardDomain(const QString &domain)
{
    // An unusable name, the empty one included, leaves the earlier domain in force and reports
    // nothing.
    if (!isUsableSuiteName(domain))
        return;
    std::lock_guard lock(standardDomainMutex());
    standardDomainName() = domain;
}

QString OLSettingStorage::settingsGroup() const
{
    std::lock_guard lock(m_groupMutex);
    return m_settingsGroup;
}

void OLSettingStorage::setSettingsGroup(const QString &group)
{
    {
        // The name is recorded before it is checked, so settingsGroup() returns the last text set
        // even when the domain in use did not change.
        std::lock_guard lock(m_groupMutex);
        m_settingsGroup = group;
    }
    // An empty group keeps the domain in use; a name the platform cannot give keeps it too.
    if (group.isEmpty() || !isUsableSuiteName(group))
        return;
    if (auto suite = OLPreferences::forDomain(group))
        m_userDefaults.store(suite);
}

template <typename T>
std::optional<T> OLSettingStorage::typedValue(const QString &key, std::optional<T> (*convert)(const QVariant &)) const
{
    // One pointer serves the whole lookup, so a group change on another thread cannot mix the
    // stored values of one domain with the defaults of another.
    const auto prefs = userDefaults();
    // A stored value decides, also when it is of another type: it then reads as the
    // type's empty value, never as the registered default.
    if (prefs->hasStoredValue(key))
        return convert(prefs->storedValue(key));
    const QVariantMap defaults = prefs->registeredDefaults();
    const auto it = defaults.constFind(key);
    if (it != defaults.constEnd())
        return convert(it.value());
    return std::nullopt;
}

void OLSettingStorage::setObject(const QVariant &object, const QString &key) { userDefaults()->setValue(key, object); }

std::optional<QVariant> OLSettingStorage::objectForKey(const QString &key) const
{
    // No conversion happens here: a number that came from the preferences file arrives as text,
    // and the caller has to cope with either form.
    const QVariant value = userDefaults()->value(key);
    return value.isValid() ? std::optional<QVariant>(value) : std::nullopt;
}

void OLSettingStorage::setBool(bool value, const QString &key)
{
    // Setting false under a key that holds nothing writes nothing, since such a key already reads
    // as false.
    if (boolForKey(key) != value)
        userDefaults()->setValue(key, value);
}

bool OLSettingStorage::boolForKey(const QString &key) const { return typedValue<bool>(key, toBool).value_or(false); }

void OLSettingStorage::setInteger(qint64 value, const QString &key)
{
    // The comparison includes the registered default. With 14217 registered and nothing stored,
    // setting 14217 stores nothing, and the key goes on following the default.
    if (integerForKey(key) != value)
        userDefaults()->setValue(key, value);
}

// With 5 registered and the text abc stored, the conversion yields nothing and the result is 0,
// not 5.
qint64 OLSettingStorage::integerForKey(const QString &key) const { return typedValue<qint64>(key, toInteger).value_or(0); }

void OLSettingStorage::setDouble(double value, const QString &key)
{
    const double current = doubleForKey(key);
    // NaN equals nothing, itself included, so a NaN on either side leads to a write.
    if (std::isnan(value) || std::isnan(current) || current != value)
        userDefaults()->setValue(key, value);
}

double OLSettingStorage::doubleForKey(const QString &key) const { return typedValue<double>(key, toDouble).value_or(0.0); }

void OLSettingStorage::setFloat(float value, const QString &key)
{
    const float current = floatForKey(key);
    // Stored as a double because floatForKey() reads through doubleForKey() and narrows the
    // result. Widening a float and narrowing it again is exact, so the equality test above works
    // on the value written.
    if (std::isnan(value) || std::isnan(current) || current != value)
        userDefaults()->setValue(key, double(value));
}

float OLSettingStorage::floatForKey(const QString &key) const { return float(doubleForKey(key)); }

void OLSettingStorage::setString(const QString &value, const QString &key)
{
    // Only a text that is there (stored or registered) and equal skips the write, so
    // empty text is stored under a key that holds nothing.
    const auto current = typedValue<QString>(key, toText);
    if (current && *current == value)
        return;
    userDefaults()->setValue(key, value);
}

QString OLSettingStorage::stringForKey(const QString &key) const { return typedValue<QString>(key, toText).value_or(QString()); }

// Written without comparing, so equal bytes are stored again, unlike in the setters for text and
// numbers.
void OLSettingStorage::setData(const QByteArray &value, const QString &key) { userDefaults()->setValue(key, value); }

std::optional<QByteArray> OLSettingStorage::dataForKey(const QString &key) const { return typedValue<QByteArray>(key, toBytes); }

// Only the stored value goes; later reads fall back to the registered default, which is what
// OLSettingsController::resetDefaults() relies on.
void OLSettingStorage::removeObject(const QString &key) { userDefaults()->remove(key); }

// The defaults go to the preferences object in use at this moment. After a later group change,
// reads consult the registeredDefaults() of the new object, so the order of the two calls matters.
void OLSettingStorage::registerDefaults(const QVariantMap &defaults) { userDefaults()->registerDefaults(defaults); }
