/*
 * Moves polling preferences between a settings storage and a page of controls, which hold the
 * unsaved choices in between. Construction builds the controls, registers two observers and then
 * loads the stored values. A reset notification refills the controls from the settings it carries,
 * while a saved notification writes the controls to the page's own storage. The two apply buttons
 * bypass that storage: each copies its section into a fresh in-memory settings object and posts
 * it. Chart types pass through one table that ties pop-up tag, stored text and enum value
 * together.
 */
#include "BVSettings/Settings/ViewControllers/OLPowerPointPollingSettingsViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVSettings/Settings/SettingStorageObjects/OLMemorySettingStorage.h"
#include "BVSettings/Settings/UI/OLSettingsPageBuilder.h"
#include "BVSettings/Settings/ViewControllers/OLSettingsNotifications.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QScrollArea>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// These texts are what the storage holds, so changing one orphans values already saved. A stored
// value that matches neither the first nor the last is loaded as the after-polling choice.
const QString kDuringPolling = QStringLiteral("DURING_POLLING");
const QString kAfterPolling = QStringLiteral("AFTER_POLLING");
const QString kHide = QStringLiteral("HIDE");

struct ChartTypeTag {
    int tag;
    const char *text;
    OLResultsChartType type;
};
// The table order is the order of the pop-up's items, and each tag also indexes the title list in
// buildControls. Tag 3, for example, links the title "Pie", the stored text "PIE" and
// OLResultsChartType::pie. Tag 0 doubles as the fallback for stored texts that are not listed.
constexpr ChartTypeTag kChartTypeTags[] = {
    {0, "VERTICAL", OLResultsChartType::vertical},     {1, "RESULTS_ONLY", OLResultsChartType::resultsOnly},
    {2, "DOUGHNUT", OLResultsChartType::doughnut},     {3, "PIE", OLResultsChartType::pie},
    {4, "HORIZONTAL", OLResultsChartType::horizontal},
};

// Missing shared account info counts as signed out, the same as info without an account.
bool signedIn()
{
    auto info = OLAccountInfo::sharedInfo();
    return info && info->account();
}

OLButton *makeApplyButton(const QString &title, const QString &objectName, QWidget *parent)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    // The apply buttons read as links beside their sections, not as filled buttons.
    cell->setDrawsBackground(false);
    auto *button = new OLButton(cell, parent);
    button->setText(title);
    button->setObjectName(objectName);
    return button;
}

} // namespace

OLPowerPointPollingSettingsViewController::OLPowerPointPollingSettingsViewController(
    QWidget *parent, std::shared_ptr<OLSettingsController> controller)
    : QWidget(parent)
{
    // Only the settings object is kept afterwards; the controller itself is not stored.
    if (!controller)
        controller = OLSettingsController::sharedInstance();
    m_softwareSettings = controller->softwareSettings();
    setObjectName(QStringLiteral("powerPointPollingSettings"));
    // Must come before the observers and the first load, since both end up dereferencing the
    // control pointers set here.
    buildControls();

    // The callbacks capture this, so the guards are held as members and go away together with the
    // page.
    m_resetObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationPowerPointSettingsReset,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
    m_savedObserver = OLSettingsPageBuilder::observeOnMainThread(this, kNotificationSettingsSaved,
                                                                 [this](const OLNotification &n) { notificationCallback(n); });
    loadSettings(m_softwareSettings);
}

OLPowerPointPollingSettingsViewController::~OLPowerPointPollingSettingsViewController() = default;

void OLPowerPointPollingSettingsViewController::buildControls()
{
    QWidget *content = OLSettingsPageBuilder::scrollingContent(this, m_scrollView);
    // The cast is unchecked: the builder's content widget has to carry a QVBoxLayout. The builder
    // and the direct addWidget calls below append to this same layout, so the order of the
    // statements is the order on screen.
    auto *layout = static_cast<QVBoxLayout *>(content->layout());
    OLSettingsPageBuilder builder(layout);

    // The builder receives the addresses of the member pointers and fills them in, so no button
    // may be used before its group has been added.
    builder.addRadioGroup(OLLocalizedString("Show results on the slide"),
                          {{&m_slideResultsPollingOpen, OLLocalizedString("While polling is open")},
                           {&m_slideResultsPollingClosed, OLLocalizedString("When polling closes")},
                           {&m_slideResultsNever, OLLocalizedString("Never")}});
    builder.addRadioGroup(OLLocalizedString("Send result charts to participants"),
                          {{&m_participantPollingClosed, OLLocalizedString("When polling closes")},
                           {&m_participantNever, OLLocalizedString("Never")}});
    builder.addRadioGroup(OLLocalizedString("Chart values"), {{&m_chartValuePercentage, OLLocalizedString("Percentages")},
                                                              {&m_chartValueResponses, OLLocalizedString("Response counts")}});
    builder.addRadioGroup(OLLocalizedString("Chart labels"), {{&m_chartLabelBullets, OLLocalizedString("Bullets")},
                                                              {&m_chartLabelAnswerText, OLLocalizedString("Answer text")}});
    builder.addRadioGroup(OLLocalizedString("Correct answer indicators"),
                          {{&m_indicatorYes, OLLocalizedString("Yes")}, {&m_indicatorNo, OLLocalizedString("No")}});
    m_chartTypePopUp = new QComboBox(content);
    m_chartTypePopUp->setObjectName(QStringLiteral("chartTypePopUp"));
    // Indexed by tag rather than by position in the tag table. A new chart type needs a title at
    // the index equal to its tag, or the loop below reads past the end.
    const char *titles[] = {"Vertical bars", "Results only", "Doughnut", "Pie", "Horizontal bars"};
    // The tag is stored as item data, so reading and selecting go by tag and do not depend on the
    // translated title.
    for (const auto &entry : kChartTypeTags)
        m_chartTypePopUp->addItem(OLLocalizedString(titles[entry.tag]), entry.tag);
    layout->addWidget(m_chartTypePopUp);
    m_applyAllSlideAndChart = makeApplyButton(OLLocalizedString("Apply to all polling slides"),
                                              QStringLiteral("applyAllSlideAndChartSettingsButton"), content);
    layout->addWidget(m_applyAllSlideAndChart);

    // The group's enclosing widget is kept because showEvent hides the whole group, not just its
    // two buttons.
    m_redozivAlwaysVisibleView =
        builder.addRadioGroup(OLLocalizedString("Keep the polling bar always visible"),
                              {{&m_redozivYes, OLLocalizedString("Yes")}, {&m_redozivNo, OLLocalizedString("No")}},
                              QStringLiteral("redozivAlwaysVisibleView"));
    builder.addRadioGroup(
        OLLocalizedString("Slides sent to participants"),
        {{&m_sendPollingOnly, OLLocalizedString("Polling slides only")}, {&m_sendAll, OLLocalizedString("All slides")}});
    builder.addRadioGroup(OLLocalizedString("Use socket communication with PowerPoint"),
                          {{&m_socketYes, OLLocalizedString("Yes")}, {&m_socketNo, OLLocalizedString("No")}});
    builder.addRadioGroup(OLLocalizedString("Countdown timer"),
                          {{&m_countdownYes, OLLocalizedString("Yes")}, {&m_countdownNo, OLLocalizedString("No")}});
    m_countdownTimeTextField = builder.addTextField(OLLocalizedString("Seconds"), QStringLiteral("countdownTimeTextField"));
    // The field is the validator's Qt parent and deletes it. The validator restricts what is
    // typed; the range is enforced separately when editing ends.
    m_countdownTimeTextField->setValidator(new OLLimitingValidator(
        std::make_shared<OLLimitingFormatter>(3, OLLimitingFormatterType::integer), m_countdownTimeTextField));
    m_applyAllCountdown = makeApplyButton(OLLocalizedString("Apply to all polling slides"),
                                          QStringLiteral("applyAllCountdownSettingsButton"), content);
    layout->addWidget(m_applyAllCountdown);
    // The stretch has to be the last item, so that spare height collects below the controls
    // instead of spreading between them.
    layout->addStretch();

    // The array copies the pointer values, so it can be built only after every radio group above
    // has been added; earlier it would capture nulls.
    const std::pair<QRadioButton *, const char *> names[] = {
        {m_slideResultsPollingOpen, "slideResultsPollingOpenRadioButton"},
        {m_slideResultsPollingClosed, "slideResultsPollingClosedRadioButton"},
        {m_slideResultsNever, "slideResultsNeverRadioButton"},
        {m_participantPollingClosed, "participantResultsPollingClosedRadioButton"},
        {m_participantNever, "participantResultsNeverRadioButton"},
        {m_chartValuePercentage, "chartValuePercentageRadioButton"},
        {m_chartValueResponses, "chartValueResponsesRadioButton"},
        {m_chartLabelBullets, "chartLabelBulletsRadioButton"},
        {m_chartLabelAnswerText, "chartLabelAnswerTextRadioButton"},
        {m_indicatorYes, "correctAnswerIndicatorYesRadioButton"},
        {m_indicatorNo, "correctAnswerIndicatorNoRadioButton"},
        {m_redozivYes, "redozivAlwaysVisibleYesRadioButton"},
        {m_redozivNo, "redozivAlwaysVisibleNoRadioButton"},
        {m_sendPollingOnly, "sendPollingSlidesOnlyRadioButton"},
        {m_sendAll, "sendAllSlidesRadioButton"},
        {m_socketYes, "useSocketCommunicationYesRadioButton"},
        {m_socketNo, "useSocketCommunicationNoRadioButton"},
        {m_countdownYes, "enableCountdownTimerYesRadioButton"},
        {m_countdownNo, "enableCountdownTimerNoRadioButton"},
    };
    for (const auto &[button, name] : names) {
        button->setObjectName(QString::fromLatin1(name));
        // The send-slides and socket choices keep the platform's title colour.
        if (button != m_sendPollingOnly && button != m_sendAll && button != m_socketYes && button != m_socketNo)
            OLSettingsPageBuilder::applyTitleColor(button);
    }

    // QLineEdit emits this on Return and when it loses focus, not on each keystroke, so a
    // half-typed number is left alone.
    connect(m_countdownTimeTextField, &QLineEdit::editingFinished, this,
            [this] { controlTextDidEndEditing(m_countdownTimeTextField); });
    connect(m_applyAllSlideAndChart, &QPushButton::clicked, this, [this] { buttonClicked(m_applyAllSlideAndChart); });
    connect(m_applyAllCountdown, &QPushButton::clicked, this, [this] { buttonClicked(m_applyAllCountdown); });
}

void OLPowerPointPollingSettingsViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checked again at each show, so a sign-in or sign-out while the page was hidden is picked up.
    // Hiding the group leaves its checked button as it is, and saveSettings still writes that
    // choice.
    m_redozivAlwaysVisibleView->setHidden(!signedIn());
}

// Tag 2 gives "DOUGHNUT"; a tag outside the table, such as 9, gives no value, and callers then
// leave the chart-type key unwritten.
std::optional<QString> OLPowerPointPollingSettingsViewController::chartTypeTextForTag(int tag)
{
    for (const auto &entry : kChartTypeTags) {
        if (entry.tag == tag)
            return QString::fromLatin1(entry.text);
    }
    return std::nullopt;
}

// The match is exact and case-sensitive: "HORIZONTAL" gives 4, while an empty or unknown text
// gives 0 and so selects vertical bars.
int OLPowerPointPollingSettingsViewController::tagForChartTypeText(const QString &text)
{
    for (const auto &entry : kChartTypeTags) {
        if (text == QLatin1String(entry.text))
            return entry.tag;
    }
    return 0;
}

std::optional<QString> OLPowerPointPollingSettingsViewController::selectedChartTypeText() const
{
    const QVariant tag = m_chartTypePopUp->currentData();
    // The data is invalid when the pop-up has no current item. Without this check toInt() would
    // turn that into 0 and report vertical bars.
    if (!tag.isValid())
        return std::nullopt;
    return chartTypeTextForTag(tag.toInt());
}

// Takes the same path as selectedChartTypeText but ends at the enum value: with "Doughnut"
// selected the tag is 2 and the result is OLResultsChartType::doughnut.
std::optional<OLResultsChartType> OLPowerPointPollingSettingsViewController::getSelectedChartType() const
{
    const QVariant tag = m_chartTypePopUp->currentData();
    if (!tag.isValid())
        return std::nullopt;
    for (const auto &entry : kChartTypeTags) {
        if (entry.tag == tag.toInt())
            return entry.type;
    }
    return std::nullopt;
}

QString OLPowerPointPollingSettingsViewController::selectedResultsDisplay() const
{
    if (m_slideResultsPollingOpen->isChecked())
        return kDuringPolling;
    if (m_slideResultsPollingClosed->isChecked())
        return kAfterPolling;
    // Also the answer when no button of the group is checked, so this method, unlike the
    // chart-type lookup, has a value in every case.
    return kHide;
}

void OLPowerPointPollingSettingsViewController::loadSettings(const OLSoftwareSettingsPtr &settings)
{
    // Without settings or a storage the controls keep what they show.
    if (!settings || !settings->settingStorage())
        return;
    const auto storage = settings->settingStorage();
    // Each choice below checks just one button and relies on its group to uncheck the others.
    // Every group has a fallback, so an absent or unknown value still leaves a button checked;
    // here that is "When polling closes".
    const QString results = storage->stringForKey(kResultsDisplayKey);
    if (results == kDuringPolling)
        m_slideResultsPollingOpen->setChecked(true);
    else if (results == kHide)
        m_slideResultsNever->setChecked(true);
    else
        m_slideResultsPollingClosed->setChecked(true);

    (storage->boolForKey(kSendChartsToParticipantsKey) ? m_participantPollingClosed : m_participantNever)->setChecked(true);
    (settings->chartValueFormat() == OLChartValueFormatType::count ? m_chartValueResponses : m_chartValuePercentage)
        ->setChecked(true);
    // The tag comes from the same table that filled the pop-up, so findData finds an item even
    // when the stored text is unknown.
    const int tag = tagForChartTypeText(storage->stringForKey(kDefaultChartTypeKey));
    m_chartTypePopUp->setCurrentIndex(m_chartTypePopUp->findData(tag));
    (storage->boolForKey(kUseBulletsOnChartKey) ? m_chartLabelBullets : m_chartLabelAnswerText)->setChecked(true);
    (storage->boolForKey(kShowCorrectAnswerIndicatorsKey) ? m_indicatorYes : m_indicatorNo)->setChecked(true);
    (settings->redozivAlwaysVisible() ? m_redozivYes : m_redozivNo)->setChecked(true);
    (storage->boolForKey(kSendNonPollingSlidesKey) ? m_sendAll : m_sendPollingOnly)->setChecked(true);
    (storage->boolForKey(kUsePowerPointSocketsMacKey) ? m_socketYes : m_socketNo)->setChecked(true);
    (storage->boolForKey(kShowCountdownTimerKey) ? m_countdownYes : m_countdownNo)->setChecked(true);
    // setText does not emit editingFinished, so the stored number is shown as it is, without
    // passing through the clamp.
    m_countdownTimeTextField->setText(QString::number(storage->integerForKey(kCountdownTimeKey)));
}

void OLPowerPointPollingSettingsViewController::controlTextDidEndEditing(QObject *field)
{
    if (field != m_countdownTimeTextField)
        return;
    // Text that does not parse as an integer is left in the field unchanged. The code that later
    // reads the field skips the seconds key in that case.
    const auto value = OLSettingsPageBuilder::integerValue(m_countdownTimeTextField->text());
    if (!value)
        return;
    // The lower bound is applied first, then the upper one. The explicit qint64 gives both calls a
    // single type whatever the type of the constants.
    const qint64 clamped = std::min<qint64>(std::max<qint64>(*value, kCountdownTimeMinimum), kCountdownTimeMaximum);
    m_countdownTimeTextField->setText(QString::number(clamped));
}

void OLPowerPointPollingSettingsViewController::buttonClicked(QObject *sender)
{
    // An edit in progress ends first, so the countdown field is clamped before it is read.
    if (QWidget *focused = window()->focusWidget()) {
        // Called directly so that the clamp does not depend on the field emitting editingFinished.
        // If clearFocus below triggers it a second time, the number is already in range and stays
        // the same.
        if (focused == m_countdownTimeTextField)
            controlTextDidEndEditing(m_countdownTimeTextField);
        focused->clearFocus();
    }
    if (sender == m_applyAllSlideAndChart) {
        // A fresh storage holds only the keys of this section, so a receiver can tell them from
        // settings the user did not ask to apply, and the page's own storage is untouched.
        auto storage = std::make_shared<OLMemorySettingStorage>();
        auto settings = std::make_shared<OLSoftwareSettings>(storage);
        storage->setString(selectedResultsDisplay(), kResultsDisplayKey);
        storage->setString(m_chartValuePercentage->isChecked() ? QStringLiteral("PERCENT") : QStringLiteral("COUNT"),
                           kChartValueFormatKey);
        storage->setBool(m_chartLabelBullets->isChecked(), kUseBulletsOnChartKey);
        // With nothing selected the key is left out rather than filled with a default.
        if (const auto chartType = selectedChartTypeText())
            storage->setString(*chartType, kDefaultChartTypeKey);
        storage->setBool(m_indicatorYes->isChecked(), kShowCorrectAnswerIndicatorsKey);
        // The payload is wrapped as exactly OLSoftwareSettingsPtr because std::any_cast, as used
        // in notificationCallback, matches only the precise type.
        OLNotificationCenter::defaultCenter().post(kNotificationApplyAllPowerPointSlideAndChartSettings,
                                                   OLSoftwareSettingsPtr(settings));
    } else if (sender == m_applyAllCountdown) {
        auto storage = std::make_shared<OLMemorySettingStorage>();
        auto settings = std::make_shared<OLSoftwareSettings>(storage);
        storage->setBool(m_countdownYes->isChecked(), kShowCountdownTimerKey);
        // If the text is not a number, the on/off choice is still posted, just without a seconds
        // value.
        if (const auto seconds = OLSettingsPageBuilder::integerValue(m_countdownTimeTextField->text()))
            storage->setInteger(*seconds, kCountdownTimeKey);
        OLNotificationCenter::defaultCenter().post(kNotificationApplyAllPowerPointCountdownSettings,
                                                   OLSoftwareSettingsPtr(settings));
    }
}

void OLPowerPointPollingSettingsViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name == kNotificationPowerPointSettingsReset) {
        // The pointer form of any_cast yields null for a payload of another type instead of
        // throwing, and the second test rejects an empty pointer. The values reach only the
        // controls; m_softwareSettings is not replaced, so a reset is not stored until the next
        // save.
        if (const auto *settings = std::any_cast<OLSoftwareSettingsPtr>(&notification.object); settings && *settings)
            loadSettings(*settings);
    } else if (notification.name == kNotificationSettingsSaved) {
        saveSettings();
    }
}

void OLPowerPointPollingSettingsViewController::saveSettings()
{
    const auto storage = m_softwareSettings ? m_softwareSettings->settingStorage() : nullptr;
    if (!storage)
        return;
    storage->setString(selectedResultsDisplay(), kResultsDisplayKey);
    // Writes nothing when neither button is checked, which keeps the stored value instead of
    // turning it into false.
    const auto writeBool = [&storage](QRadioButton *yes, QRadioButton *no, const QString &key) {
        if (yes->isChecked())
            storage->setBool(true, key);
        else if (no->isChecked())
            storage->setBool(false, key);
    };
    writeBool(m_participantPollingClosed, m_participantNever, kSendChartsToParticipantsKey);
    if (m_chartValuePercentage->isChecked())
        storage->setString(QStringLiteral("PERCENT"), kChartValueFormatKey);
    else if (m_chartValueResponses->isChecked())
        storage->setString(QStringLiteral("COUNT"), kChartValueFormatKey);
    writeBool(m_chartLabelBullets, m_chartLabelAnswerText, kUseBulletsOnChartKey);
    writeBool(m_indicatorYes, m_indicatorNo, kShowCorrectAnswerIndicatorsKey);
    writeBool(m_redozivYes, m_redozivNo, kRedozivAlwaysVisibleKey);
    // The first button is the one that means true. The key asks about non-polling slides, so "All
    // slides" comes first although the page lists it second.
    writeBool(m_sendAll, m_sendPollingOnly, kSendNonPollingSlidesKey);
    writeBool(m_socketYes, m_socketNo, kUsePowerPointSocketsMacKey);
    writeBool(m_countdownYes, m_countdownNo, kShowCountdownTimerKey);
    if (const auto chartType = selectedChartTypeText())
        storage->setString(*chartType, kDefaultChartTypeKey);
    // An empty or non-numeric field keeps the seconds stored before.
    if (const auto seconds = OLSettingsPageBuilder::integerValue(m_countdownTimeTextField->text()))
        storage->setInteger(*seconds, kCountdownTimeKey);
}
