/*
 * Maps typed user preferences onto a key-value setting storage and converts the same preferences
 * to and from the server's JSON document. Getters read the storage on each call and turn missing
 * or unreadable text into a fallback, while setters write straight through. Loading a document
 * takes two steps: fromJson() checks the members and queues one write for each usable one, then
 * applyDecodedValues() runs the queue against the storage. Members it does not recognise wait in a
 * mutex-guarded object until toJson() merges them into the outgoing document. The member tables in
 * the anonymous namespace decide which type check an incoming key gets.
 */
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVSettings/Settings/DataObjects/OLColorArchive.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"

#include <QLocale>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Number of colour slots. The default table, the default map and the colour getter and setter all
// loop to this count, so they must change together.
constexpr int kChartColorCount = 10;

// Builds the storage key of one colour slot: index 0 gives "chartColor_0" and index 9 gives
// "chartColor_9". These keys are in none of the member tables, so a document cannot set a colour
// through them.
QString chartColorKey(int index) { return kChartColorPrefixKey + QString::number(index); }

// Opaque black, used both as the default label colour and as the filler for slots the caller of
// setDefinedColors() leaves out.
QColor calibratedBlack() { return QColor::fromRgbF(0, 0, 0, 1); }

// Reads an enumeration from stored text. An empty or unrecognised text yields the fallback instead
// of an error, so a getter has a usable value even before anything is stored.
template <typename E>
E enumFromText(const QString &text, E fallback)
{
    return fromRawValue<E>(text).value_or(fallback);
}

// Turns stored or received version text into a number, ignoring surrounding spaces: " 16.5 " gives
// 16.5, while "16.5.1" is not one number and gives nothing. Both highestUsedVersion() and
// fromJson() rely on this, so they accept the same texts.
std::optional<double> parseVersion(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // A non-finite number has no JSON form and would fail every upload.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Keys whose JSON value must be a boolean. A new boolean preference has to be added here as well
// as to toJson(); otherwise fromJson() files it under the unknown members and its value never
// reaches the storage.
const QStringList &booleanMembers()
{
    static const QStringList keys{kSuppressRememberMeKey,
                                  kRememberMeKey,
                                  kUseBulletsOnChartKey,
                                  kRedozivCollapsedKey,
                                  kShowCountdownTimerKey,
                                  kShowCorrectAnswerIndicatorsKey,
                                  kAutoUpdateCheckKey,
                                  kSupportsClickersKey,
                                  kResultSlideHidePollingSlideResultsKey,
                                  kRedozivAlwaysVisibleKey,
                                  kSendChartsToParticipantsKey,
                                  kZephylUseBulletsOnChartKey,
                                  kZephylSendChartsToParticipantsKey,
                                  kZephylSendScreenshotToParticipantsKey,
                                  kUsePowerPointSocketsMacKey,
                                  kSendNonPollingSlidesKey};
    return keys;
}

// Keys whose JSON value must fit a 64-bit integer. The correct-points preference is absent because
// it is a double and has its own branch in fromJson().
const QStringList &integerMembers()
{
    static const QStringList keys{kCountdownTimeKey, kZephylCountdownTimeKey, kZephylDefaultAnswerChoicesKey};
    return keys;
}

// Checks that a text is a raw value of the member's enumeration.
using RawCheck = std::function<bool(const QString &)>;
// Maps each enumeration key to a test of its text. fromJson() uses the test to reject a document
// before a bad text can be queued, whereas the getters quietly fall back when they meet one in the
// storage.
const QHash<QString, RawCheck> &enumerationMembers()
{
    static const QHash<QString, RawCheck> members{
        {kDefaultChartTypeKey, [](const QString &t) { return fromRawValue<OLResultsChartType>(t).has_value(); }},
        {kChartValueFormatKey, [](const QString &t) { return fromRawValue<OLChartValueFormatType>(t).has_value(); }},
        {kResultsDisplayKey, [](const QString &t) { return fromRawValue<OLShowResultsType>(t).has_value(); }},
        {kCorrectAnswerIndicatorKey, [](const QString &t) { return fromRawValueCAIType(t).has_value(); }},
        {kChartColorTypeKey, [](const QString &t) { return fromRawValue<OLChartColorType>(t).has_value(); }},
        {kZephylChartValueFormatKey, [](const QString &t) { return fromRawValue<OLChartValueFormatType>(t).has_value(); }},
        {kZephylResultsModeKey, [](const QString &t) { return fromRawValue<OLShowResultsType>(t).has_value(); }},
    };
    return members;
}

} // namespace

OLSoftwareSettings::OLSoftwareSettings() = default;

OLSoftwareSettings::OLSoftwareSettings(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage)
    : OLBaseSettingObject(settingStorage)
{}

// Returns a copy made under the lock, so toJson() can walk the members without holding the mutex.
OLJsonObject OLSoftwareSettings::unknownFields() const
{
    std::lock_guard lock(m_unknownMutex);
    return m_unknownFields;
}

// Replaces the whole set of kept members; nothing is merged with what was there before.
void OLSoftwareSettings::setUnknownFields(const OLJsonObject &fields)
{
    std::lock_guard lock(m_unknownMutex);
    m_unknownFields = fields;
}

// MARK: defaults

QVariantMap OLSoftwareSettings::clickerDefaults() { return {{kSupportsClickersKey, true}}; }

QVariantMap OLSoftwareSettings::administrationDefaults() { return {{kAutoUpdateCheckKey, true}}; }

// Supplies the default palette in slot order, so row 0 belongs to "chartColor_0".
QList<QColor> OLSoftwareSettings::defaultChartColors()
{
    // Components are on the 0 to 255 scale and are divided by 255 below, because QColor::fromRgbF
    // takes 0 to 1: 80 becomes about 0.314.
    static const int table[kChartColorCount][3] = {
        {80, 95, 181},  {242, 141, 42}, {176, 101, 146}, {56, 151, 211},  {167, 169, 170},
        {249, 206, 88}, {30, 160, 136}, {28, 106, 143},  {163, 164, 207}, {230, 231, 232},
    };
    QList<QColor> colors;
    for (const auto &rgb : table)
        colors << QColor::fromRgbF(float(rgb[0] / 255.0), float(rgb[1] / 255.0), float(rgb[2] / 255.0), 1.0f);
    return colors;
}

// Defaults for the settings without the ZP suffix, apart from the clicker and update-check ones.
// Enumerations appear as their raw text and colours as archived data, because that is the form the
// getters read back from the storage.
QVariantMap OLSoftwareSettings::webAddInDefaults()
{
    // The empty text for the custom questions makes customQuestions() report nothing, which is
    // different from a stored empty list. Integers are written as qint64 so that the variant holds
    // the same type the integer accessors use.
    QVariantMap map{
        {kDefaultChartTypeKey, QStringLiteral("VERTICAL")},
        {kSuppressRememberMeKey, false},
        {kRememberMeKey, false},
        {kUseBulletsOnChartKey, true},
        {kChartValueFormatKey, QStringLiteral("PERCENT")},
        {kResultsDisplayKey, QStringLiteral("AFTER_POLLING")},
        {kRedozivCollapsedKey, false},
        {kShowCountdownTimerKey, false},
        {kCountdownTimeKey, qint64(60)},
        {kShowCorrectAnswerIndicatorsKey, false},
        {kCustomQuestionsKey, QString()},
        {kCorrectAnswerIndicatorKey, QStringLiteral("CHECKMARK")},
        {kResultSlideHidePollingSlideResultsKey, true},
        {kChartColorTypeKey, QStringLiteral("SCHEME")},
        {kChartLabelColorKey, OLColorArchive::archivedData(calibratedBlack())},
        {kRedozivAlwaysVisibleKey, false},
        {kSendChartsToParticipantsKey, true},
        {kUsePowerPointSocketsMacKey, true},
        {kSendNonPollingSlidesKey, true},
    };
    // Each slot gets its own entry under the same key that definedColors() reads, so an untouched
    // installation shows the full palette.
    const QList<QColor> colors = defaultChartColors();
    for (int i = 0; i < kChartColorCount; ++i)
        map.insert(chartColorKey(i), OLColorArchive::archivedData(colors[i]));
    return map;
}

QVariantMap OLSoftwareSettings::zephylDefaults()
{
    return {
        {kZephylCountdownTimeKey, qint64(60)},
        {kZephylUseBulletsOnChartKey, true},
        {kZephylChartValueFormatKey, QStringLiteral("PERCENT")},
        {kZephylDefaultAnswerChoicesKey, qint64(4)},
        {kZephylCorrectPointsKey, 0.0},
        {kZephylResultsModeKey, QStringLiteral("AFTER_POLLING")},
        {kZephylSendChartsToParticipantsKey, true},
        {kZephylSendScreenshotToParticipantsKey, true},
    };
}

// Merges the four groups into one map. A later group would overwrite an earlier one on a shared
// key, but the groups have no key in common, so their order does not matter. The default course,
// the highest used version and the skipped update version have no entry here.
QVariantMap OLSoftwareSettings::defaults() const
{
    QVariantMap map;
    for (const QVariantMap &group : {clickerDefaults(), administrationDefaults(), webAddInDefaults(), zephylDefaults()})
        for (auto it = group.begin(); it != group.end(); ++it)
            map.insert(it.key(), it.value());
    return map;
}

// MARK: properties

OLResultsChartType OLSoftwareSettings::chartType() const
{
    return enumFromText(settingStorage()->stringForKey(kDefaultChartTypeKey), OLResultsChartType::vertical);
}
void OLSoftwareSettings::setChartType(OLResultsChartType value)
{
    settingStorage()->setString(toRawValue(value), kDefaultChartTypeKey);
}

OLChartColorType OLSoftwareSettings::chartColorType() const
{
    return enumFromText(settingStorage()->stringForKey(kChartColorTypeKey), OLChartColorType::scheme);
}
void OLSoftwareSettings::setChartColorType(OLChartColorType value)
{
    settingStorage()->setString(toRawValue(value), kChartColorTypeKey);
}

// Reads the slots in order and leaves out a slot that has no data or does not unarchive. The
// result can therefore hold fewer than ten colours, and callers should check its size before
// indexing.
QList<QColor> OLSoftwareSettings::definedColors() const
{
    const auto storage = settingStorage();
    QList<QColor> colors;
    for (int i = 0; i < kChartColorCount; ++i) {
        if (const auto data = storage->dataForKey(chartColorKey(i)))
            if (const auto color = OLColorArchive::unarchive(*data))
                colors << *color;
    }
    return colors;
}

// Writes all ten slots on every call, so no colour of an earlier, longer palette survives. With
// three colours given, slots 0 to 2 take them and slots 3 to 9 become black; colours past the
// tenth are ignored.
void OLSoftwareSettings::setDefinedColors(const QList<QColor> &colors)
{
    const auto storage = settingStorage();
    for (int i = 0; i < kChartColorCount; ++i) {
        const QColor color = i < colors.size() ? colors[i] : calibratedBlack();
        storage->setData(OLColorArchive::archivedData(color), chartColorKey(i));
    }
}

// Falls back to black when the entry is missing or does not unarchive, so the caller gets a usable
// colour in either case.
QColor OLSoftwareSettings::definedLabelColor() const
{
    if (const auto data = settingStorage()->dataForKey(kChartLabelColorKey))
        if (const auto color = OLColorArchive::unarchive(*data))
            return *color;
    return QColor(Qt::black);
}

void OLSoftwareSettings::setDefinedLabelColor(const QColor &color)
{
    settingStorage()->setData(OLColorArchive::archivedData(color), kChartLabelColorKey);
}

bool OLSoftwareSettings::suppressRememberMe() const { return settingStorage()->boolForKey(kSuppressRememberMeKey); }
void OLSoftwareSettings::setSuppressRememberMe(bool value) { settingStorage()->setBool(value, kSuppressRememberMeKey); }
bool OLSoftwareSettings::rememberMe() const { return settingStorage()->boolForKey(kRememberMeKey); }
void OLSoftwareSettings::setRememberMe(bool value) { settingStorage()->setBool(value, kRememberMeKey); }
QString OLSoftwareSettings::defaultCourse() const { return settingStorage()->stringForKey(kDefaultCourseKey); }
void OLSoftwareSettings::setDefaultCourse(const QString &value) { settingStorage()->setString(value, kDefaultCourseKey); }

// Gives 16.0 as "16.0" and 16.25 as "16.25". The fixed format is limited to whole numbers below
// 1e16; larger ones, fractions and non-finite values take the shortest general form.
QString OLSoftwareSettings::versionText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16)
        return QString::number(value, 'f', 1);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The version is kept as text and parsed on each read. Empty or unparsable text means that no
// version is known, and toJson() then omits the member.
std::optional<double> OLSoftwareSettings::highestUsedVersion() const
{
    return parseVersion(settingStorage()->stringForKey(kHighestUsedVersionKey));
}

// An absent or non-finite value is stored as empty text, which highestUsedVersion() reads back as
// nothing.
void OLSoftwareSettings::setHighestUsedVersion(const std::optional<double> &value)
{
    const bool usable = value && std::isfinite(*value);
    settingStorage()->setString(usable ? versionText(*value) : QString(), kHighestUsedVersionKey);
}

bool OLSoftwareSettings::useBulletsOnChart() const { return settingStorage()->boolForKey(kUseBulletsOnChartKey); }
void OLSoftwareSettings::setUseBulletsOnChart(bool value) { settingStorage()->setBool(value, kUseBulletsOnChartKey); }

// Only the exact text "COUNT" selects counts. Anything else, including an empty or unknown text,
// reads as percent, which matches the default.
OLChartValueFormatType OLSoftwareSettings::chartValueFormat() const
{
    return settingStorage()->stringForKey(kChartValueFormatKey) == QLatin1String("COUNT") ? OLChartValueFormatType::count
                                                                                          : OLChartValueFormatType::percent;
}
void OLSoftwareSettings::setChartValueFormat(OLChartValueFormatType value)
{
    settingStorage()->setString(toRawValue(value), kChartValueFormatKey);
}

OLShowResultsType OLSoftwareSettings::showResults() const
{
    return enumFromText(settingStorage()->stringForKey(kResultsDisplayKey), OLShowResultsType::afterPolling);
}
void OLSoftwareSettings::setShowResults(OLShowResultsType value)
{
    settingStorage()->setString(toRawValue(value), kResultsDisplayKey);
}

bool OLSoftwareSettings::redozivCollapsed() const { return settingStorage()->boolForKey(kRedozivCollapsedKey); }
void OLSoftwareSettings::setRedozivCollapsed(bool value) { settingStorage()->setBool(value, kRedozivCollapsedKey); }
bool OLSoftwareSettings::showCountdownTimer() const { return settingStorage()->boolForKey(kShowCountdownTimerKey); }
void OLSoftwareSettings::setShowCountdownTimer(bool value) { settingStorage()->setBool(value, kShowCountdownTimerKey); }
qint64 OLSoftwareSettings::countdownTime() const { return settingStorage()->integerForKey(kCountdownTimeKey); }
void OLSoftwareSettings::setCountdownTime(qint64 value) { settingStorage()->setInteger(value, kCountdownTimeKey); }
bool OLSoftwareSettings::showCorrectAnswerIndicators() const
{
    return settingStorage()->boolForKey(kShowCorrectAnswerIndicatorsKey);
}
void OLSoftwareSettings::setShowCorrectAnswerIndicators(bool value)
{
    settingStorage()->setBool(value, kShowCorrectAnswerIndicatorsKey);
}

// Nothing means either that no text is stored or that the text does not decode as a question list.
// A stored empty list comes back as a list with no entries.
std::optional<QList<OLCustomQuestionPtr>> OLSoftwareSettings::customQuestions() const
{
    const QString text = settingStorage()->stringForKey(kCustomQuestionsKey);
    if (text.isEmpty())
        return std::nullopt;
    return OLJsonCoding::objectFromJsonString<QList<OLCustomQuestionPtr>>(text);
}

// Serialises the questions to the text kept in the storage. A null pointer becomes an empty
// object, so the other questions keep their positions. An empty result signals that the array
// could not be written as JSON, since even an empty list has the text of an empty array.
QString OLSoftwareSettings::storedCustomQuestionsText(const QList<OLCustomQuestionPtr> &list)
{
    OLJsonArray array;
    for (const auto &question : list)
        array.append(question ? question->toJson() : OLJsonValue(OLJsonObject()));
    return OLJsonCoding::jsonString(OLJsonValue(array)).value_or(QString());
}

// Nothing removes the entry, while an empty list is stored as an empty array. If the list cannot
// be serialised, the earlier stored questions stay in place.
void OLSoftwareSettings::setCustomQuestions(const std::optional<QList<OLCustomQuestionPtr>> &value)
{
    if (!value) {
        settingStorage()->removeObject(kCustomQuestionsKey);
        return;
    }
    const QString text = storedCustomQuestionsText(*value);
    if (!text.isEmpty())
        settingStorage()->setString(text, kCustomQuestionsKey);
}

// Only "BLINKING_RECTANGLE" selects the rectangle; an empty or unknown text reads as the check
// mark, which is also the default.
OLCAIType OLSoftwareSettings::caiType() const
{
    return settingStorage()->stringForKey(kCorrectAnswerIndicatorKey) == QLatin1String("BLINKING_RECTANGLE")
               ? OLCAIType::blinkingRectangle
               : OLCAIType::checkmark;
}
void OLSoftwareSettings::setCaiType(OLCAIType value)
{
    settingStorage()->setString(toRawValue(value), kCorrectAnswerIndicatorKey);
}

bool OLSoftwareSettings::autoUpdateCheck() const { return settingStorage()->boolForKey(kAutoUpdateCheckKey); }
void OLSoftwareSettings::setAutoUpdateCheck(bool value) { settingStorage()->setBool(value, kAutoUpdateCheckKey); }
bool OLSoftwareSettings::supportsClickers() const { return settingStorage()->boolForKey(kSupportsClickersKey); }
void OLSoftwareSettings::setSupportsClickers(bool value) { settingStorage()->setBool(value, kSupportsClickersKey); }
bool OLSoftwareSettings::resultSlideHidePollingSlideResults() const
{
    return settingStorage()->boolForKey(kResultSlideHidePollingSlideResultsKey);
}
void OLSoftwareSettings::setResultSlideHidePollingSlideResults(bool value)
{
    settingStorage()->setBool(value, kResultSlideHidePollingSlideResultsKey);
}

// The account is looked up on every call, so the answer can change with sign-in while the stored
// value stays the same. The setter has no such condition and stores the value even when nobody is
// signed in.
bool OLSoftwareSettings::redozivAlwaysVisible() const
{
    if (!OLAccountInfo::sharedInfo()->account())
        return false;
    return settingStorage()->boolForKey(kRedozivAlwaysVisibleKey);
}
void OLSoftwareSettings::setRedozivAlwaysVisible(bool value) { settingStorage()->setBool(value, kRedozivAlwaysVisibleKey); }

bool OLSoftwareSettings::sendChartsToParticipants() const { return settingStorage()->boolForKey(kSendChartsToParticipantsKey); }
void OLSoftwareSettings::setSendChartsToParticipants(bool value)
{
    settingStorage()->setBool(value, kSendChartsToParticipantsKey);
}
qint64 OLSoftwareSettings::zephylCountdownTime() const { return settingStorage()->integerForKey(kZephylCountdownTimeKey); }
void OLSoftwareSettings::setZephylCountdownTime(qint64 value) { settingStorage()->setInteger(value, kZephylCountdownTimeKey); }
bool OLSoftwareSettings::zephylUseBulletsOnChart() const { return settingStorage()->boolForKey(kZephylUseBulletsOnChartKey); }
void OLSoftwareSettings::setZephylUseBulletsOnChart(bool value) { settingStorage()->setBool(value, kZephylUseBulletsOnChartKey); }

OLChartValueFormatType OLSoftwareSettings::zephylChartValueFormat() const
{
    return settingStorage()->stringForKey(kZephylChartValueFormatKey) == QLatin1String("COUNT") ? OLChartValueFormatType::count
                                                                                                : OLChartValueFormatType::percent;
}
void OLSoftwareSettings::setZephylChartValueFormat(OLChartValueFormatType value)
{
    settingStorage()->setString(toRawValue(value), kZephylChartValueFormatKey);
}

qint64 OLSoftwareSettings::zephylDefaultAnswerChoices() const
{
    return settingStorage()->integerForKey(kZephylDefaultAnswerChoicesKey);
}
void OLSoftwareSettings::setZephylDefaultAnswerChoices(qint64 value)
{
    settingStorage()->setInteger(value, kZephylDefaultAnswerChoicesKey);
}
double OLSoftwareSettings::zephylCorrectPoints() const { return settingStorage()->doubleForKey(kZephylCorrectPointsKey); }
void OLSoftwareSettings::setZephylCorrectPoints(double value) { settingStorage()->setDouble(value, kZephylCorrectPointsKey); }

OLShowResultsType OLSoftwareSettings::zephylResultsMode() const
{
    return enumFromText(settingStorage()->stringForKey(kZephylResultsModeKey), OLShowResultsType::afterPolling);
}
void OLSoftwareSettings::setZephylResultsMode(OLShowResultsType value)
{
    settingStorage()->setString(toRawValue(value), kZephylResultsModeKey);
}

bool OLSoftwareSettings::zephylSendChartsToParticipants() const
{
    return settingStorage()->boolForKey(kZephylSendChartsToParticipantsKey);
}
void OLSoftwareSettings::setZephylSendChartsToParticipants(bool value)
{
    settingStorage()->setBool(value, kZephylSendChartsToParticipantsKey);
}

// Treats empty text as no skipped version, so callers need to test only for nothing.
std::optional<QString> OLSoftwareSettings::ignoreMacVersionUpdate() const
{
    const QString text = settingStorage()->stringForKey(kIgnoreMacVersionUpdateKey);
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Nothing and empty text both remove the entry, so the two cases cannot be told apart afterwards.
void OLSoftwareSettings::setIgnoreMacVersionUpdate(const std::optional<QString> &value)
{
    if (!value || value->isEmpty())
        settingStorage()->removeObject(kIgnoreMacVersionUpdateKey);
    else
        settingStorage()->setString(*value, kIgnoreMacVersionUpdateKey);
}

bool OLSoftwareSettings::zephylSendScreenshotToParticipants() const
{
    return settingStorage()->boolForKey(kZephylSendScreenshotToParticipantsKey);
}
void OLSoftwareSettings::setZephylSendScreenshotToParticipants(bool value)
{
    settingStorage()->setBool(value, kZephylSendScreenshotToParticipantsKey);
}
bool OLSoftwareSettings::usePowerPointSockets() const { return settingStorage()->boolForKey(kUsePowerPointSocketsMacKey); }
void OLSoftwareSettings::setUsePowerPointSockets(bool value) { settingStorage()->setBool(value, kUsePowerPointSocketsMacKey); }
bool OLSoftwareSettings::sendNonPollingSlides() const { return settingStorage()->boolForKey(kSendNonPollingSlidesKey); }
void OLSoftwareSettings::setSendNonPollingSlides(bool value) { settingStorage()->setBool(value, kSendNonPollingSlidesKey); }

// MARK: the server settings document

std::optional<OLJsonValue> OLSoftwareSettings::toJson() const
{
    // The members are read one by one through the getters, so fallbacks are already applied: an
    // unreadable chart type goes out as the vertical one. Chart colours and the label colour are
    // not inserted.
    OLJsonObject doc;
    doc.insert(kDefaultChartTypeKey, toRawValue(chartType()));
    doc.insert(kSuppressRememberMeKey, suppressRememberMe());
    doc.insert(kRememberMeKey, rememberMe());
    doc.insert(kDefaultCourseKey, defaultCourse());
    // Sent as a number although it is stored as text: "16.5" goes out as 16.5. Without a readable
    // version the member is left out rather than sent as null.
    if (const auto version = highestUsedVersion())
        doc.insert(kHighestUsedVersionKey, *version);
    doc.insert(kUseBulletsOnChartKey, useBulletsOnChart());
    doc.insert(kChartValueFormatKey, toRawValue(chartValueFormat()));
    doc.insert(kResultsDisplayKey, toRawValue(showResults()));
    doc.insert(kRedozivCollapsedKey, redozivCollapsed());
    doc.insert(kShowCountdownTimerKey, showCountdownTimer());
    doc.insert(kCountdownTimeKey, countdownTime());
    doc.insert(kShowCorrectAnswerIndicatorsKey, showCorrectAnswerIndicators());
    // Sent as a real JSON array, not as the text held in the storage. The member is omitted when
    // nothing is stored or the text does not decode, while an empty list is sent as an empty
    // array.
    if (const auto questions = customQuestions()) {
        OLJsonArray array;
        for (const auto &question : *questions)
            array.append(question ? question->toJson() : OLJsonValue(OLJsonObject()));
        doc.insert(kCustomQuestionsKey, array);
    }
    doc.insert(kCorrectAnswerIndicatorKey, toRawValue(caiType()));
    doc.insert(kAutoUpdateCheckKey, autoUpdateCheck());
    doc.insert(kSupportsClickersKey, supportsClickers());
    doc.insert(kResultSlideHidePollingSlideResultsKey, resultSlideHidePollingSlideResults());
    doc.insert(kChartColorTypeKey, toRawValue(chartColorType()));
    doc.insert(kRedozivAlwaysVisibleKey, redozivAlwaysVisible());
    doc.insert(kSendChartsToParticipantsKey, sendChartsToParticipants());
    doc.insert(kZephylCountdownTimeKey, zephylCountdownTime());
    doc.insert(kZephylUseBulletsOnChartKey, zephylUseBulletsOnChart());
    doc.insert(kZephylChartValueFormatKey, toRawValue(zephylChartValueFormat()));
    doc.insert(kZephylDefaultAnswerChoicesKey, zephylDefaultAnswerChoices());
    // JSON has no form for infinity or NaN, so such a value is replaced with 0.0, the default, to
    // keep the document writable.
    const double points = zephylCorrectPoints();
    doc.insert(kZephylCorrectPointsKey, std::isfinite(points) ? points : 0.0);
    doc.insert(kZephylResultsModeKey, toRawValue(zephylResultsMode()));
    doc.insert(kZephylSendChartsToParticipantsKey, zephylSendChartsToParticipants());
    if (const auto skipped = ignoreMacVersionUpdate())
        doc.insert(kIgnoreMacVersionUpdateKey, *skipped);
    doc.insert(kZephylSendScreenshotToParticipantsKey, zephylSendScreenshotToParticipants());
    doc.insert(kUsePowerPointSocketsMacKey, usePowerPointSockets());
    doc.insert(kSendNonPollingSlidesKey, sendNonPollingSlides());
    // Kept members go in last and only under keys not yet present, so a current preference wins
    // over an old copy from the server.
    for (const auto &member : unknownFields()) {
        if (!doc.contains(member.first))
            doc.insert(member.first, member.second);
    }
    return OLJsonValue(std::move(doc));
}

std::shared_ptr<OLSoftwareSettings> OLSoftwareSettings::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;

    // Every member is checked before any is written, so a damaged document leaves
    // the local preferences as they were.
    using Write = std::function<void(OLSettingStorageProtocol &)>;
    // Each entry is a closure that owns copies of its key and value, because it may run after the
    // JSON document is gone. It receives the storage as an argument when it runs.
    std::vector<Write> writes;
    OLJsonObject unknown;
    const QStringList &booleans = booleanMembers();
    const QStringList &integers = integerMembers();
    const auto &enumerations = enumerationMembers();

    // A named member, not a structured binding: clang before 16 cannot capture one.
    for (const auto &member : *object) {
        const QString &key = member.first;
        const OLJsonValue &value = member.second;
        if (value.isNull()) {
            // A null known member is skipped; a null unknown member is dropped.
            continue;
        }
        // Each key takes exactly one branch, and a value of the wrong type ends the whole call
        // with a null result. The queue is local until the end, so an early return discards it.
        if (booleans.contains(key)) {
            const auto flag = value.boolValue();
            if (!flag)
                return nullptr;
            writes.push_back([key, v = *flag](OLSettingStorageProtocol &s) { s.setBool(v, key); });
        } else if (integers.contains(key)) {
            const auto number = value.int64Value();
            if (!number)
                return nullptr;
            writes.push_back([key, v = *number](OLSettingStorageProtocol &s) { s.setInteger(v, key); });
        } else if (key == kZephylCorrectPointsKey) {
            const auto number = value.doubleValue();
            if (!number)
                return nullptr;
            writes.push_back([key, v = *number](OLSettingStorageProtocol &s) { s.setDouble(v, key); });
        } else if (key == kDefaultCourseKey) {
            const auto text = value.stringValue();
            if (!text)
                return nullptr;
            writes.push_back([key, v = *text](OLSettingStorageProtocol &s) { s.setString(v, key); });
        } else if (enumerations.contains(key)) {
            // The table's check runs on the text as received, and the same text is stored, so the
            // getter later recognises it.
            const auto text = value.stringValue();
            if (!text || !enumerations.value(key)(*text))
                return nullptr;
            writes.push_back([key, v = *text](OLSettingStorageProtocol &s) { s.setString(v, key); });
        } else if (key == kHighestUsedVersionKey) {
            // Accepts a number or a text and stores both in one form: 16 and "16" each become
            // "16.0". Text that is no finite number is not an error; it is stored as empty and
            // reads as no version. Other types fail the document.
            QString stored;
            if (const auto number = value.doubleValue()) {
                stored = versionText(*number);
            } else if (const auto text = value.stringValue()) {
                const auto parsed = parseVersion(*text);
                stored = parsed ? versionText(*parsed) : QString();
            } else {
                return nullptr;
            }
            writes.push_back([key, stored](OLSettingStorageProtocol &s) { s.setString(stored, key); });
        } else if (key == kCustomQuestionsKey) {
            // The list is decoded and then serialised again, so the stored text has the same form
            // that setCustomQuestions() writes. If that gives no text, no write is queued and the
            // local questions stay.
            const auto list = OLJsonCoding::decode<QList<OLCustomQuestionPtr>>(value);
            if (!list)
                return nullptr;
            const QString text = storedCustomQuestionsText(*list);
            if (!text.isEmpty())
                writes.push_back([key, text](OLSettingStorageProtocol &s) { s.setString(text, key); });
        } else if (key == kIgnoreMacVersionUpdateKey) {
            const auto text = value.stringValue();
            if (!text)
                return nullptr;
            // Follows setIgnoreMacVersionUpdate(): an empty text from the server removes the local
            // entry.
            writes.push_back([key, v = *text](OLSettingStorageProtocol &s) {
                if (v.isEmpty())
                    s.removeObject(key);
                else
                    s.setString(v, key);
            });
        } else {
            // Kept as read and written back; never applied, even under a local key.
            unknown.insert(key, value);
        }
    }

    // The storage is pointed at the controller's settings group before the object is built on it,
    // so the queued writes later land in that group.
    auto storage = std::make_shared<OLSettingStorage>();
    storage->setSettingsGroup(OLSettingsController::sharedInstance()->settingsGroup());
    auto settings = std::make_shared<OLSoftwareSettings>(storage);
    // The queue is handed over without the lock because no other thread can have this new object
    // yet. Until applyDecodedValues() runs, the getters still show the local preferences, not the
    // document.
    settings->m_pendingWrites = std::move(writes);
    settings->setUnknownFields(unknown);
    return settings;
}

void OLSoftwareSettings::applyDecodedValues()
{
    // The queue is swapped out under the lock and run after the lock is released. Two concurrent
    // callers therefore cannot both run it, and the storage is never called with the mutex held. A
    // second call finds an empty queue.
    std::vector<std::function<void(OLSettingStorageProtocol &)>> writes;
    {
        std::lock_guard lock(m_unknownMutex);
        writes.swap(m_pendingWrites);
    }
    const auto storage = settingStorage();
    // The kept unknown members are not touched here, so they remain available to toJson() after
    // the writes have run.
    for (const auto &write : writes)
        write(*storage);
}
