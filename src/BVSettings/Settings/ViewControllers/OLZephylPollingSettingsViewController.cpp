/*
 * Shows the stored Zephyl preferences in radio buttons and text fields and writes them back on
 * request. The constructor builds the controls, fills them through loadSettings and only then
 * subscribes to the reset and saved notifications. A reset passes other settings through the same
 * loadSettings, which changes the controls but not the storage. Text is corrected in
 * controlTextDidEndEditing; saveSettings does no range check, so editing has to end before the
 * saved notification is posted.
 */
#include "BVSettings/Settings/ViewControllers/OLZephylPollingSettingsViewController.h"

#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "platform/OLLocalizedString.h"

#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Values stored under kZephylResultsModeKey. loadSettings compares them exactly, so changing one
// makes settings already stored under the old text load as "When polling closes".
const QString kDuringPolling = QStringLiteral("DURING_POLLING");
const QString kAfterPolling = QStringLiteral("AFTER_POLLING");
const QString kHide = QStringLiteral("HIDE");

// Restricts what can be typed, not the range: two digits still allow 99 answer choices, which are
// brought down to 10 when editing ends. The field is the validator's parent and deletes it.
void limitField(QLineEdit *field, qint64 maxLength, OLLimitingFormatterType type, qint64 decimalPlaces = -1)
{
    auto formatter = std::make_shared<OLLimitingFormatter>(maxLength, type);
    formatter->setDecimalPlaces(decimalPlaces);
    field->setValidator(new OLLimitingValidator(formatter, field));
}

} // namespace

OLZephylPollingSettingsViewController::OLZephylPollingSettingsViewController(QWidget *parent,
                                                                             std::shared_ptr<OLSettingsController> controller)
    : QWidget(parent)
{
    // The controller is needed only to fetch the settings; the page keeps the settings object and
    // not the controller.
    if (!controller)
        controller = OLSettingsController::sharedInstance();
    m_softwareSettings = controller->softwareSettings();
    setObjectName(QStringLiteral("zephylPollingSettings"));
    buildControls();
    // Needs the widgets from buildControls, since loadSettings uses them without null checks.
    loadSettings(m_softwareSettings);

    // Subscribed last, so a notification cannot reach a page whose controls do not exist yet. Both
    // subscriptions share one callback, which tells them apart by name.
    m_resetObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationZephylSettingsReset,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
    m_savedObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationSettingsSaved,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
}

OLZephylPollingSettingsViewController::~OLZephylPollingSettingsViewController() = default;

void OLZephylPollingSettingsViewController::buildControls()
{
    QWidget *content = OLSettingsPageBuilder::scrollingContent(this, m_scrollView);
    // The static cast relies on scrollingContent giving its widget a QVBoxLayout; with another
    // layout type it would be undefined behaviour.
    auto *layout = static_cast<QVBoxLayout *>(content->layout());
    OLSettingsPageBuilder builder(layout);

    // Each group receives the addresses of the member pointers and fills them in, so the members
    // can be used only after these calls.
    builder.addRadioGroup(OLLocalizedString("Show the result chart"),
                          {{&m_displayPollingOpen, OLLocalizedString("While polling is open")},
                           {&m_displayPollingClosed, OLLocalizedString("When polling closes")},
                           {&m_displayManual, OLLocalizedString("Manually")}});
    builder.addRadioGroup(
        OLLocalizedString("Send result charts to devices"),
        {{&m_devicePollingClosed, OLLocalizedString("When polling closes")}, {&m_deviceNever, OLLocalizedString("Never")}});
    builder.addRadioGroup(OLLocalizedString("Chart values"), {{&m_valuePercentage, OLLocalizedString("Percentages")},
                                                              {&m_valueResponseCount, OLLocalizedString("Response counts")}});
    builder.addRadioGroup(
        OLLocalizedString("Send a screenshot to participants"),
        {{&m_screenshotPollingOpen, OLLocalizedString("When polling opens")}, {&m_screenshotNever, OLLocalizedString("Never")}});
    m_countdownTimeTextField =
        builder.addTextField(OLLocalizedString("Countdown seconds"), QStringLiteral("countdownTimeTextField"));
    m_correctPointsTextField =
        builder.addTextField(OLLocalizedString("Points for a correct answer"), QStringLiteral("correctPointsTextField"));
    m_answerChoicesTextField =
        builder.addTextField(OLLocalizedString("Answer choices"), QStringLiteral("answerChoicesTextField"));
    // Takes up spare height below the last field, so the controls stay together at the top.
    layout->addStretch();

    limitField(m_countdownTimeTextField, 3, OLLimitingFormatterType::integer);
    limitField(m_correctPointsTextField, 8, OLLimitingFormatterType::numeric, 1);
    limitField(m_answerChoicesTextField, 2, OLLimitingFormatterType::integer);

    // The table copies the pointers, so it has to come after the groups are built; earlier it
    // would hold nulls.
    const std::pair<QRadioButton *, const char *> names[] = {
        {m_displayPollingOpen, "chartDisplayPollingOpenRadioButton"},
        {m_displayPollingClosed, "chartDisplayPollingClosedRadioButton"},
        {m_displayManual, "chartDisplayManualRadioButton"},
        {m_devicePollingClosed, "chartDevicePollingClosedRadioButton"},
        {m_deviceNever, "chartDeviceNeverRadioButton"},
        {m_valuePercentage, "chartValuePercentageRadioButton"},
        {m_valueResponseCount, "chartValueResponseCountRadioButton"},
        {m_screenshotPollingOpen, "screenshotPollingOpenRadioButton"},
        {m_screenshotNever, "screenshotNeverRadioButton"},
    };
    for (const auto &[button, name] : names) {
        button->setObjectName(QString::fromLatin1(name));
        // The screenshot choice keeps the platform's title colour.
        if (button != m_screenshotPollingOpen && button != m_screenshotNever)
            OLSettingsPageBuilder::applyTitleColor(button);
    }

    // Each field passes itself to the shared handler, which picks the rule by comparing pointers.
    for (QLineEdit *field : {m_countdownTimeTextField, m_correctPointsTextField, m_answerChoicesTextField})
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
}

// Loading and clamping both format points here, so a value looks the same after an edit as after a
// load.
QString OLZephylPollingSettingsViewController::pointsText(double points) const
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(points, 4, false);
}

// Fills the controls from any settings object: the page's own at start, the defaults on a reset.
// It never writes to storage, so defaults shown by a reset are lost unless Save follows. Without
// settings or storage the controls stay as they are.
void OLZephylPollingSettingsViewController::loadSettings(const OLSoftwareSettingsPtr &settings)
{
    if (!settings || !settings->settingStorage())
        return;
    const auto storage = settings->settingStorage();
    m_countdownTimeTextField->setText(QString::number(storage->integerForKey(kZephylCountdownTimeKey)));
    m_correctPointsTextField->setText(pointsText(storage->doubleForKey(kZephylCorrectPointsKey)));
    m_answerChoicesTextField->setText(QString::number(storage->integerForKey(kZephylDefaultAnswerChoicesKey)));
    (settings->zephylChartValueFormat() == OLChartValueFormatType::count ? m_valueResponseCount : m_valuePercentage)
        ->setChecked(true);
    // An empty or unknown mode falls to the last branch and selects "When polling closes"; the
    // next save then stores AFTER_POLLING in its place.
    const QString results = storage->stringForKey(kZephylResultsModeKey);
    if (results == kDuringPolling)
        m_displayPollingOpen->setChecked(true);
    else if (results == kHide)
        m_displayManual->setChecked(true);
    else
        m_displayPollingClosed->setChecked(true);
    (storage->boolForKey(kZephylSendChartsToParticipantsKey) ? m_devicePollingClosed : m_deviceNever)->setChecked(true);
    (storage->boolForKey(kZephylSendScreenshotToParticipantsKey) ? m_screenshotPollingOpen : m_screenshotNever)->setChecked(true);
}

// Replaces the field's text with a usable value, without storing it. A number is clamped into its
// range; text that is no number gives way to the stored value, which after an unsaved reset can
// differ from the default that was shown. Without storage such text stays.
void OLZephylPollingSettingsViewController::controlTextDidEndEditing(QObject *field)
{
    const auto storage = m_softwareSettings ? m_softwareSettings->settingStorage() : nullptr;
    if (field == m_countdownTimeTextField) {
        if (const auto value = OLSettingsPageBuilder::integerValue(m_countdownTimeTextField->text())) {
            // Raised to the minimum first, then lowered to the maximum, so both limits are
            // themselves allowed.
            const qint64 clamped = std::min<qint64>(std::max<qint64>(*value, kCountdownTimeMinimum), kCountdownTimeMaximum);
            m_countdownTimeTextField->setText(QString::number(clamped));
        } else if (storage) {
            m_countdownTimeTextField->setText(QString::number(storage->integerForKey(kZephylCountdownTimeKey)));
        }
    } else if (field == m_correctPointsTextField) {
        const QString text = m_correctPointsTextField->text().trimmed();
        // Empty text is treated as no number before the formatter sees it, so clearing the field
        // brings back the stored points.
        const auto points = text.isEmpty() ? std::nullopt : OLNumberFormatters::sharedFormatter()->points(text, 1);
        if (points) {
            double clamped = *points < kScoreMinimum ? kScoreMinimum : *points;
            if (clamped > kScoreMaximum)
                clamped = kScoreMaximum;
            m_correctPointsTextField->setText(pointsText(clamped));
        } else if (storage) {
            m_correctPointsTextField->setText(pointsText(storage->doubleForKey(kZephylCorrectPointsKey)));
        }
    } else if (field == m_answerChoicesTextField) {
        if (const auto value = OLSettingsPageBuilder::integerValue(m_answerChoicesTextField->text())) {
            // With the limits 2 and 10, an entry of 25 becomes 10, 1 becomes 2 and 7 is kept.
            qint64 clamped = std::min<qint64>(*value, kAnswerChoicesMaximum);
            clamped = std::max<qint64>(clamped, kAnswerChoicesMinimum);
            m_answerChoicesTextField->setText(QString::number(clamped));
        } else if (storage) {
            m_answerChoicesTextField->setText(QString::number(storage->integerForKey(kZephylDefaultAnswerChoicesKey)));
        }
    }
}

void OLZephylPollingSettingsViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationZephylSettingsReset) {
        // The pointer form of any_cast gives null instead of throwing when the object is empty or
        // of another type. Such a notification, or one with a null settings pointer, changes
        // nothing.
        if (const auto *settings = std::any_cast<OLSoftwareSettingsPtr>(&notification.object); settings && *settings)
            loadSettings(*settings);
    } else if (notification.name == kNotificationSettingsSaved) {
        saveSettings();
    }
}

// Writes to the page's own settings, even when the controls currently show defaults from a reset.
// Sending them to the server is left to the window, which does so after posting.
void OLZephylPollingSettingsViewController::saveSettings()
{
    const auto storage = m_softwareSettings ? m_softwareSettings->settingStorage() : nullptr;
    if (!storage)
        return;
    // Each group is tested button by button, so a group with nothing checked keeps its stored
    // value.
    if (m_displayPollingOpen->isChecked())
        storage->setString(kDuringPolling, kZephylResultsModeKey);
    else if (m_displayPollingClosed->isChecked())
        storage->setString(kAfterPolling, kZephylResultsModeKey);
    else if (m_displayManual->isChecked())
        storage->setString(kHide, kZephylResultsModeKey);
    if (m_devicePollingClosed->isChecked())
        storage->setBool(true, kZephylSendChartsToParticipantsKey);
    else if (m_deviceNever->isChecked())
        storage->setBool(false, kZephylSendChartsToParticipantsKey);
    if (m_valuePercentage->isChecked())
        storage->setString(QStringLiteral("PERCENT"), kZephylChartValueFormatKey);
    else if (m_valueResponseCount->isChecked())
        storage->setString(QStringLiteral("COUNT"), kZephylChartValueFormatKey);
    // A number that cannot be parsed is skipped and the stored one stays. The window's endEditing
    // has already run the clamping for the focused field when this is reached through Save.
    if (const auto seconds = OLSettingsPageBuilder::integerValue(m_countdownTimeTextField->text()))
        storage->setInteger(*seconds, kZephylCountdownTimeKey);
    if (const auto points = OLNumberFormatters::sharedFormatter()->points(m_correctPointsTextField->text().trimmed(), 1))
        storage->setDouble(*points, kZephylCorrectPointsKey);
    if (const auto choices = OLSettingsPageBuilder::integerValue(m_answerChoicesTextField->text()))
        storage->setInteger(*choices, kZephylDefaultAnswerChoicesKey);
    if (m_screenshotPollingOpen->isChecked())
        storage->setBool(true, kZephylSendScreenshotToParticipantsKey);
    else if (m_screenshotNever->isChecked())
        storage->setBool(false, kZephylSendScreenshotToParticipantsKey);
}
