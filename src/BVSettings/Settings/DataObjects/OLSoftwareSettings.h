#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVSettings/Settings/DataObjects/OLCAIType.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"
#include "BVSettings/Settings/SettingStorageObjects/OLBaseSettingObject.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

inline const QString kDefaultChartTypeKey = QStringLiteral("chartType");
inline const QString kSuppressRememberMeKey = QStringLiteral("suppressRememberMe");
inline const QString kRememberMeKey = QStringLiteral("rememberMe");
inline const QString kDefaultCourseKey = QStringLiteral("defaultCourse");
inline const QString kHighestUsedVersionKey = QStringLiteral("highestUsedVersion");
inline const QString kUseBulletsOnChartKey = QStringLiteral("useBulletsOnChart");
inline const QString kChartValueFormatKey = QStringLiteral("chartValueFormat");
inline const QString kResultsDisplayKey = QStringLiteral("resultsDisplay");
inline const QString kRedozivCollapsedKey = QStringLiteral("redozivCollapsed");
inline const QString kShowCountdownTimerKey = QStringLiteral("showCountdownTimer");
inline const QString kCountdownTimeKey = QStringLiteral("countdownTime");
inline const QString kShowCorrectAnswerIndicatorsKey = QStringLiteral("showCorrectAnswerIndicators");
inline const QString kCustomQuestionsKey = QStringLiteral("customQuestions");
inline const QString kCorrectAnswerIndicatorKey = QStringLiteral("correctAnswerIndicator");
inline const QString kAutoUpdateCheckKey = QStringLiteral("autoUpdateCheck");
inline const QString kSupportsClickersKey = QStringLiteral("supportsClickers");
inline const QString kResultSlideHidePollingSlideResultsKey = QStringLiteral("resultSlideHidePollingSlideResults");
inline const QString kChartColorTypeKey = QStringLiteral("chartColorType");
inline const QString kChartColorPrefixKey = QStringLiteral("chartColor_");
inline const QString kChartLabelColorKey = QStringLiteral("chartLabelColor");
inline const QString kRedozivAlwaysVisibleKey = QStringLiteral("redozivAlwaysVisible");
inline const QString kSendChartsToParticipantsKey = QStringLiteral("sendChartsToParticipants");
inline const QString kZephylCountdownTimeKey = QStringLiteral("countdownTimeZP");
inline const QString kZephylUseBulletsOnChartKey = QStringLiteral("useBulletsOnChartZP");
inline const QString kZephylChartValueFormatKey = QStringLiteral("chartValueFormatZP");
inline const QString kZephylDefaultAnswerChoicesKey = QStringLiteral("defaultAnswerChoicesZP");
inline const QString kZephylCorrectPointsKey = QStringLiteral("correctPointsZP");
inline const QString kZephylResultsModeKey = QStringLiteral("resultsDisplayZP");
inline const QString kZephylSendChartsToParticipantsKey = QStringLiteral("sendChartsToParticipantsZP");
inline const QString kIgnoreMacVersionUpdateKey = QStringLiteral("ignoreMacVersionUpdate");
inline const QString kZephylSendScreenshotToParticipantsKey = QStringLiteral("sendScreenshotToParticipantsZP");
inline const QString kUsePowerPointSocketsMacKey = QStringLiteral("usePowerPointSocketsMac");
inline const QString kSendNonPollingSlidesKey = QStringLiteral("sendNonPollingSlides");

// Every preference of the user of both applications, each a typed property over the
// setting storage (nothing cached), with the defaults of its four groups.
//
// The object is also the server settings document: one JSON object with one member
// per preference that follows the user (never the chart colours). Decoding writes
// the members into the local preferences; members this version does not know are
// kept and written back with the next upload.
class OLSoftwareSettings : public OLBaseSettingObject {
public:
    OLSoftwareSettings();
    explicit OLSoftwareSettings(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage);

    // Reads a server settings document over a storage on the settings controller's
    // group. A document that is not an object, or any member of the wrong type or an
    // unknown enumeration text, fails the whole document. The decoded values reach the
    // preferences only through applyDecodedValues(), which the controller calls once
    // the server's reply is known to be the document (status 200); so neither a
    // damaged document nor an error reply changes a local preference.
    static std::shared_ptr<OLSoftwareSettings> fromJson(const OLJsonValue &json);
    // Writes the decoded members into the storage, once; later calls do nothing.
    void applyDecodedValues();
    // Nothing only when a kept unknown member has no JSON form.
    std::optional<OLJsonValue> toJson() const override;

    QVariantMap defaults() const override;
    static QVariantMap clickerDefaults();
    static QVariantMap administrationDefaults();
    static QVariantMap webAddInDefaults();
    static QVariantMap zephylDefaults();
    // The ten default chart colours and the default label colour.
    static QList<QColor> defaultChartColors();

    OLResultsChartType chartType() const;
    void setChartType(OLResultsChartType value);
    OLChartColorType chartColorType() const;
    void setChartColorType(OLChartColorType value);
    QList<QColor> definedColors() const;
    void setDefinedColors(const QList<QColor> &colors);
    QColor definedLabelColor() const;
    void setDefinedLabelColor(const QColor &color);
    bool suppressRememberMe() const;
    void setSuppressRememberMe(bool value);
    bool rememberMe() const;
    void setRememberMe(bool value);
    QString defaultCourse() const;
    void setDefaultCourse(const QString &value);
    std::optional<double> highestUsedVersion() const;
    void setHighestUsedVersion(const std::optional<double> &value);
    bool useBulletsOnChart() const;
    void setUseBulletsOnChart(bool value);
    OLChartValueFormatType chartValueFormat() const;
    void setChartValueFormat(OLChartValueFormatType value);
    OLShowResultsType showResults() const;
    void setShowResults(OLShowResultsType value);
    bool redozivCollapsed() const;
    void setRedozivCollapsed(bool value);
    bool showCountdownTimer() const;
    void setShowCountdownTimer(bool value);
    qint64 countdownTime() const;
    void setCountdownTime(qint64 value);
    bool showCorrectAnswerIndicators() const;
    void setShowCorrectAnswerIndicators(bool value);
    std::optional<QList<OLCustomQuestionPtr>> customQuestions() const;
    void setCustomQuestions(const std::optional<QList<OLCustomQuestionPtr>> &value);
    OLCAIType caiType() const;
    void setCaiType(OLCAIType value);
    bool autoUpdateCheck() const;
    void setAutoUpdateCheck(bool value);
    bool supportsClickers() const;
    void setSupportsClickers(bool value);
    bool resultSlideHidePollingSlideResults() const;
    void setResultSlideHidePollingSlideResults(bool value);
    // False while nobody is signed in, whatever is stored.
    bool redozivAlwaysVisible() const;
    void setRedozivAlwaysVisible(bool value);
    bool sendChartsToParticipants() const;
    void setSendChartsToParticipants(bool value);
    qint64 zephylCountdownTime() const;
    void setZephylCountdownTime(qint64 value);
    bool zephylUseBulletsOnChart() const;
    void setZephylUseBulletsOnChart(bool value);
    OLChartValueFormatType zephylChartValueFormat() const;
    void setZephylChartValueFormat(OLChartValueFormatType value);
    qint64 zephylDefaultAnswerChoices() const;
    void setZephylDefaultAnswerChoices(qint64 value);
    double zephylCorrectPoints() const;
    void setZephylCorrectPoints(double value);
    OLShowResultsType zephylResultsMode() const;
    void setZephylResultsMode(OLShowResultsType value);
    bool zephylSendChartsToParticipants() const;
    void setZephylSendChartsToParticipants(bool value);
    std::optional<QString> ignoreMacVersionUpdate() const;
    void setIgnoreMacVersionUpdate(const std::optional<QString> &value);
    bool zephylSendScreenshotToParticipants() const;
    void setZephylSendScreenshotToParticipants(bool value);
    bool usePowerPointSockets() const;
    void setUsePowerPointSockets(bool value);
    bool sendNonPollingSlides() const;
    void setSendNonPollingSlides(bool value);

    // The stored text of a version number: the shortest form that reads back the same,
    // with ".0" on whole numbers.
    static QString versionText(double value);

private:
    OLJsonObject unknownFields() const;
    void setUnknownFields(const OLJsonObject &fields);

    static QString storedCustomQuestionsText(const QList<OLCustomQuestionPtr> &list);

    // Guards the decoded state below.
    mutable std::mutex m_unknownMutex;
    // The decoded document's writes, waiting for applyDecodedValues().
    std::vector<std::function<void(OLSettingStorageProtocol &)>> m_pendingWrites;
    // Members of a decoded document that this version does not know, in document order.
    OLJsonObject m_unknownFields;
};

using OLSoftwareSettingsPtr = std::shared_ptr<OLSoftwareSettings>;
