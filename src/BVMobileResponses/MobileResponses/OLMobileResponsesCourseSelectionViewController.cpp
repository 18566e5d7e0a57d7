/*
 * Lets the user pick a listed or new course and a session ID, then starts a Mobile Responses
 * session with them. The courses load first and the reserved IDs after them; updateControlState
 * keeps the controls off until both are in. Starting goes through connectToMobileResponses,
 * createMobileResponseSession and startSession in turn, with the controls off meanwhile. Service
 * answers reach the widgets through the main queue, where a QPointer check drops those that come
 * after the pane is gone. A changed default course stays in this pane until a session has started,
 * while a changed default session ID goes to the service at once.
 */
#include "BVMobileResponses/MobileResponses/OLMobileResponsesCourseSelectionViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Extensions/OLButtonExtensions.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLCrashReporter.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesReserveSessionViewController.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "BVWebService/WebServices/OLGatewayAPIWebService.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
// Set only on rows that stand for a loaded course, so a row without it is a fixed entry or the
// loading placeholder.
constexpr int kCourseIndexRole = Qt::UserRole; // index into the pane's course list
// Tells Random from a reserved ID independently of the shown, localized text. A row without a tag,
// such as the separator, reads as 0.
constexpr int kTagRole = Qt::UserRole + 1; // the session item's tag
constexpr int kCourseNameMaximumLength = 255;

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}
} // namespace

// Builds the widgets and their connections only. Styling, the name limit and the observer wait for
// viewDidLoad, and the lists for viewWillAppear.
OLMobileResponsesCourseSelectionViewController::OLMobileResponsesCourseSelectionViewController(QWidget *parent)
    : OLPaneViewController(parent)
{
    setObjectName(QStringLiteral("courseSelection"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);

    auto *title = makeTitleLabel(OLLocalizedString("Start a Mobile Responses Session", "course selection title"), this);
    layout->addWidget(title);
    layout->addSpacing(8);

    layout->addWidget(sectionLabel(OLLocalizedString("Course", "course section label"), this));
    m_coursePopUpButton = new QComboBox(this);
    m_coursePopUpButton->setObjectName(QStringLiteral("coursePopUpButton"));
    m_coursePopUpButton->setMinimumWidth(320);
    layout->addWidget(m_coursePopUpButton);
    // Kept as a member instead of plain layout spacing because setCourseNameConstraints shrinks it
    // to 0 along with the name field and later restores its 8 pixels.
    m_courseNameTopSpacer = new QSpacerItem(0, 8, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_courseNameTopSpacer);
    m_courseNameTextField = new QLineEdit(this);
    m_courseNameTextField->setObjectName(QStringLiteral("courseNameTextField"));
    m_courseNameTextField->setPlaceholderText(OLLocalizedString("Name of the new course", "course name placeholder"));
    layout->addWidget(m_courseNameTextField);
    m_defaultCourseCheckBox = new QCheckBox(OLLocalizedString("Make this my default course", "default course check box"), this);
    m_defaultCourseCheckBox->setObjectName(QStringLiteral("defaultCourseCheckBox"));
    layout->addWidget(m_defaultCourseCheckBox);
    layout->addSpacing(12);

    layout->addWidget(sectionLabel(OLLocalizedString("Session ID", "session id section label"), this));
    auto *sessionRow = new QHBoxLayout();
    m_sessionPopUpButton = new QComboBox(this);
    m_sessionPopUpButton->setObjectName(QStringLiteral("sessionPopUpButton"));
    sessionRow->addWidget(m_sessionPopUpButton, 1);
    m_reserveSessionIdButton = makeButton(OLLocalizedString("Reserve...", "reserve session id button"), this);
    m_reserveSessionIdButton->setObjectName(QStringLiteral("reserveSessionIdButton"));
    sessionRow->addWidget(m_reserveSessionIdButton);
    m_removeSessionIdButton = makeButton(OLLocalizedString("Remove", "remove session id button"), this);
    m_removeSessionIdButton->setObjectName(QStringLiteral("removeSessionIdButton"));
    sessionRow->addWidget(m_removeSessionIdButton);
    layout->addLayout(sessionRow);
    m_defaultSessionIdCheckBox =
        new QCheckBox(OLLocalizedString("Make this my default session ID", "default session id check box"), this);
    m_defaultSessionIdCheckBox->setObjectName(QStringLiteral("defaultSessionIdCheckBox"));
    layout->addWidget(m_defaultSessionIdCheckBox);
    layout->addSpacing(16);

    auto *buttons = new QHBoxLayout();
    m_progressIndicator = new OLSpinningIndicator(this);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    // Keeps its place while hidden, so the buttons do not move when it spins.
    QSizePolicy keep = m_progressIndicator->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_progressIndicator->setSizePolicy(keep);
    buttons->addWidget(m_progressIndicator);
    buttons->addStretch(1);
    m_cancelButton = makeButton(OLLocalizedString("Cancel", "cancel button"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_cancelButton);
    m_startButton = makeButton(OLLocalizedString("Start Session", "start session button"), this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setDefault(true);
    buttons->addWidget(m_startButton);
    layout->addLayout(buttons);

    for (QPushButton *button : {m_cancelButton, m_startButton, m_removeSessionIdButton})
        connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    // clicked comes from the user and not from setChecked, so the list loaders can set both check
    // boxes without changing a default here or at the service.
    connect(m_defaultCourseCheckBox, &QCheckBox::clicked, this, [this] { buttonClicked(m_defaultCourseCheckBox); });
    connect(m_reserveSessionIdButton, &QPushButton::clicked, this, [this] { openReserveWindow(); });
    // activated fires on a user's choice, not on setCurrentIndex or clear. Code that fills a list
    // therefore has to bring the dependent controls up to date itself, as the two loaders do.
    connect(m_coursePopUpButton, &QComboBox::activated, this, [this] { popUpChanged(m_coursePopUpButton); });
    connect(m_sessionPopUpButton, &QComboBox::activated, this, [this] { popUpChanged(m_sessionPopUpButton); });
    connect(m_defaultSessionIdCheckBox, &QCheckBox::clicked, this, [this] { checkboxChanged(m_defaultSessionIdCheckBox); });
    connect(m_courseNameTextField, &QLineEdit::textEdited, this, [this] { controlTextDidChange(m_courseNameTextField); });
}

OLMobileResponsesCourseSelectionViewController::~OLMobileResponsesCourseSelectionViewController()
{
    // The observer goes first, so that no new reservation notice is taken on while the pane is
    // being torn down.
    m_observer.reset();
    // The reserve window is parented to the window around this pane, not to the pane, so it would
    // otherwise stay open after the pane is deleted.
    if (m_reserveWindow)
        m_reserveWindow->close();
}

// Does the one-time setup that needs the finished widgets. It has to run before viewWillAppear,
// which collapses the name field whose natural sizes are recorded here.
void OLMobileResponsesCourseSelectionViewController::viewDidLoad()
{
    OLPaneViewController::viewDidLoad();
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    m_observer = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
        kNotificationSessionReserved, [self](const OLNotification &notification) {
            // Lists change only on the main thread.
            OLQueue::main()->async([self, notification] {
                if (self)
                    self->notificationCallback(notification);
            });
        }));
    applyPaneBackground();
    for (QPushButton *button : {m_cancelButton, m_reserveSessionIdButton, m_removeSessionIdButton})
        makeSecondaryButton(button);
    OLButtonExtensions::setTitleColor(m_defaultCourseCheckBox, OLColor::customTextColor());
    OLButtonExtensions::setTitleColor(m_defaultSessionIdCheckBox, OLColor::customTextColor());
    // Recorded while the spacer still has its height of 8 from the constructor. Read after
    // setCourseNameConstraints(0, 0) it would be 0, and updateCourseNameVisibility could no longer
    // restore the gap.
    m_originalCourseNameHeight = m_courseNameTextField->sizeHint().height();
    m_originalCourseNameTop = m_courseNameTopSpacer->sizeHint().height();
    m_courseNameHeight = m_originalCourseNameHeight;
    m_courseNameTop = m_originalCourseNameTop;
    auto formatter = std::make_shared<OLLimitingFormatter>(kCourseNameMaximumLength, OLLimitingFormatterType::none);
    // The text field is the validator's parent and deletes it; the formatter is shared with the
    // validator.
    m_courseNameTextField->setValidator(new OLLimitingValidator(formatter, m_courseNameTextField));
}

// Starts afresh each time the pane appears: name field collapsed, default box unchecked, both
// lists fetched again. No session ID is asked for, so the account's default is the one to be
// selected.
void OLMobileResponsesCourseSelectionViewController::viewWillAppear()
{
    OLPaneViewController::viewWillAppear();
    m_courseNameTextField->hide();
    setCourseNameConstraints(0, 0);
    m_defaultCourseCheckBox->setChecked(false);
    loadCoursesAndSessions(QString());
}

// Sets the room the name field takes, in pixels, and refits the window. A height of 0 leaves the
// field's fixed height alone, since a hidden widget takes no space in the layout anyway; callers
// hide or show the field themselves.
void OLMobileResponsesCourseSelectionViewController::setCourseNameConstraints(qreal height, qreal top)
{
    m_courseNameHeight = height;
    m_courseNameTop = top;
    m_courseNameTopSpacer->changeSize(0, int(top), QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (height > 0)
        m_courseNameTextField->setFixedHeight(int(height));
    // A spacer already in a layout takes on its changed size only once the layout is invalidated,
    // so this must follow changeSize and precede adjustSize.
    if (layout())
        layout()->invalidate();
    // Skipped while the pane is its own top-level widget, when there is no surrounding window to
    // refit.
    if (window() != this)
        window()->adjustSize();
}

// Maps a row of the course list to its course by the stored index, not by the row number, because
// two fixed rows come first. With courses A, B and C, row 3 holds index 1 and gives B; rows 0 and
// 1 hold no index and give nullopt. An index outside m_courses also gives nullopt, so callers need
// no range check of their own.
std::optional<OLServerCourse> OLMobileResponsesCourseSelectionViewController::courseOfItem(int index) const
{
    if (index < 0 || index >= m_coursePopUpButton->count())
        return std::nullopt;
    const QVariant data = m_coursePopUpButton->itemData(index, kCourseIndexRole);
    if (!data.isValid())
        return std::nullopt;
    const int courseIndex = data.toInt();
    if (courseIndex < 0 || courseIndex >= m_courses.size())
        return std::nullopt;
    return m_courses.at(courseIndex);
}

// ---------------------------------------------------------------- lists

void OLMobileResponsesCourseSelectionViewController::loadCoursesAndSessions(const QString &withDefaultSessionId)
{
    // Until both lists are in, nothing can be chosen or started; the lists say why.
    m_loadingLists = true;
    // The rows go before m_courses is emptied below, so that no row is left holding an index into
    // a list that has changed.
    m_coursePopUpButton->clear();
    m_coursePopUpButton->addItem(OLLocalizedString("Loading...", "list loading placeholder"));
    m_sessionPopUpButton->clear();
    m_sessionPopUpButton->addItem(OLLocalizedString("Loading...", "list loading placeholder"));
    updateControlState(false);
    m_courses.clear();
    // Read from the settings anew on each load. The course check box changes only this copy, and
    // startSession writes it back.
    m_currentDefaultCourse = OLSettingsController::sharedInstance()->softwareSettings()->defaultCourse();
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    OLGatewayAPIWebService::sharedInstance()->getCourseList(
        [self, defaultSessionId = withDefaultSessionId](const QList<OLServerCourse> &courses) {
            OLQueue::main()->async([self, courses, defaultSessionId] {
                if (!self)
                    return;
                QComboBox *popUp = self->m_coursePopUpButton;
                popUp->clear();
                self->m_courses = courses;
                popUp->addItem(OLLocalizedString("Select a course...", "course placeholder text"));
                popUp->addItem(OLLocalizedString("New Course", "new course item"));
                int remembered = -1;
                // The stored value is the position in courses, while remembered is the row. If the
                // second of three courses is the default, its index is 1 and its row is 3, as the
                // list then has four entries. Without a match the selection falls back to row 0.
                for (int i = 0; i < courses.size(); ++i) {
                    popUp->addItem(courses.at(i).name, i);
                    if (courses.at(i).courseId == self->m_currentDefaultCourse)
                        remembered = popUp->count() - 1;
                }
                popUp->setCurrentIndex(remembered >= 0 ? remembered : 0);
                // Sets the check mark for the selected course now; the box itself stays disabled
                // because m_busy holds until the session IDs are in.
                self->updateDefaultCourseCheckBox();
                // Chained here rather than started alongside, so that the end of the second load
                // means both lists are complete.
                self->loadReservedSessions(defaultSessionId);
            });
        });
}

// Second half of a load: fills the session list, selects an ID and releases the controls. Expects
// m_loadingLists to be set by loadCoursesAndSessions.
void OLMobileResponsesCourseSelectionViewController::loadReservedSessions(const QString &withDefaultSessionId)
{
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    const QString requested = withDefaultSessionId;
    // getDefaultReservedSessionId hands its answer back as a return value, so calling it on the
    // global queue keeps any wait for it off the main thread.
    OLQueue::global()->async([self, requested] {
        auto service = OLMobileResponsesWebService::sharedInstance();
        const QString accountDefault = service->getDefaultReservedSessionId();
        // An ID asked for wins over the account's default. If "A1" was just reserved and "B2" is
        // the default, A1 is selected and the default box stays unchecked; with nothing asked for,
        // B2 is selected and the box is checked.
        const QString toSelect = requested.isEmpty() ? accountDefault : requested;
        service->getReservedSessionIds([self, accountDefault, toSelect](const QStringList &ids) {
            OLQueue::main()->async([self, accountDefault, toSelect, ids] {
                if (!self)
                    return;
                self->m_currentDefaultSessionId = accountDefault;
                self->m_defaultSessionIdCheckBox->setChecked(false);
                QComboBox *popUp = self->m_sessionPopUpButton;
                popUp->clear();
                popUp->addItem(OLLocalizedString("Random", "random session id"));
                popUp->setItemData(0, kRandomSessionTag, kTagRole);
                // Row 0, Random, stays selected when toSelect is not among the reserved IDs.
                int chosen = 0;
                if (!ids.isEmpty()) {
                    // The separator is a row too. With two IDs, Random is row 0, the separator row
                    // 1 and the IDs rows 2 and 3, which is why the row is taken from count() - 1
                    // and not from a loop counter.
                    popUp->insertSeparator(popUp->count());
                    for (const QString &id : ids) {
                        popUp->addItem(id);
                        popUp->setItemData(popUp->count() - 1, kReservedSessionTag, kTagRole);
                        if (id == toSelect) {
                            chosen = popUp->count() - 1;
                            if (id == self->m_currentDefaultSessionId)
                                self->m_defaultSessionIdCheckBox->setChecked(true);
                        }
                    }
                }
                popUp->setCurrentIndex(chosen);
                // Must be cleared before the call below; updateControlState would otherwise still
                // see a load in progress and keep everything disabled.
                self->m_loadingLists = false;
                self->updateControlState(true);
            });
        });
    });
}

// ---------------------------------------------------------------- control state

void OLMobileResponsesCourseSelectionViewController::updateControlState(bool requested)
{
    const bool enable = requested && !m_loadingLists;
    // Kept for updateDefaultCourseCheckBox, which runs apart from this method and must not enable
    // its box during a load or a start.
    m_busy = !enable;
    if (enable)
        m_progressIndicator->stopAnimation();
    else
        m_progressIndicator->startAnimation();
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_coursePopUpButton, m_sessionPopUpButton, m_cancelButton, m_courseNameTextField,
                                          m_reserveSessionIdButton, m_defaultCourseCheckBox})
        control->setEnabled(enable);
    // Removing an ID or making it the default makes sense only for a reserved one, so both
    // controls stay off for Random and when no row is selected.
    const int sessionIndex = m_sessionPopUpButton->currentIndex();
    const bool reserved =
        sessionIndex >= 0 && m_sessionPopUpButton->itemData(sessionIndex, kTagRole).toInt() != kRandomSessionTag;
    m_removeSessionIdButton->setEnabled(enable && reserved);
    m_defaultSessionIdCheckBox->setEnabled(enable && reserved);
    const int courseIndex = m_coursePopUpButton->currentIndex();
    // Starting needs a listed course or some text in the name field. With "New Course" selected
    // and the field empty the button is off, and the first typed character turns it on through
    // controlTextDidChange.
    m_startButton->setEnabled(enable && courseIndex >= 0
                              && (courseOfItem(courseIndex) || !m_courseNameTextField->text().isEmpty()));
}

// Hides the field and collapses its gap together, then restores both from the sizes recorded in
// viewDidLoad. Hiding alone would leave the 8 pixel spacer behind.
void OLMobileResponsesCourseSelectionViewController::updateCourseNameVisibility(bool visible)
{
    m_courseNameTextField->setVisible(visible);
    if (visible)
        setCourseNameConstraints(m_originalCourseNameHeight, m_originalCourseNameTop);
    else
        setCourseNameConstraints(0, 0);
}

// Makes the box describe the selected course: checked if it equals m_currentDefaultCourse,
// disabled if the row has no course.
void OLMobileResponsesCourseSelectionViewController::updateDefaultCourseCheckBox()
{
    const auto course = courseOfItem(m_coursePopUpButton->currentIndex());
    // Nothing can be chosen while the pane is busy, also once the courses are in but the
    // reserved IDs are still loading.
    m_defaultCourseCheckBox->setEnabled(course.has_value() && !m_busy);
    m_defaultCourseCheckBox->setChecked(course && course->courseId == m_currentDefaultCourse);
}

// ---------------------------------------------------------------- actions

void OLMobileResponsesCourseSelectionViewController::popUpChanged(QObject *sender)
{
    if (sender == m_coursePopUpButton) {
        const int index = m_coursePopUpButton->currentIndex();
        updateCourseNameVisibility(index >= 0 && !courseOfItem(index));
        // The order matters: updateControlState enables the default course box with the other
        // controls, and the next call then disables it again for a row without a course.
        updateControlState(true);
        updateDefaultCourseCheckBox();
    } else if (sender == m_sessionPopUpButton) {
        // Cleared first, so Random never keeps the check mark of the ID selected before. The mark
        // returns below only if the chosen ID is the current default.
        m_defaultSessionIdCheckBox->setChecked(false);
        const int index = m_sessionPopUpButton->currentIndex();
        if (index < 0) {
            m_defaultSessionIdCheckBox->setEnabled(true);
        } else if (m_sessionPopUpButton->itemData(index, kTagRole).toInt() == kRandomSessionTag) {
            m_defaultSessionIdCheckBox->setEnabled(false);
        } else {
            m_defaultSessionIdCheckBox->setEnabled(true);
            m_defaultSessionIdCheckBox->setChecked(m_sessionPopUpButton->itemText(index) == m_currentDefaultSessionId);
        }
        // Has the last word on which controls are enabled, replacing what the branches above set
        // for the check box.
        updateControlState(true);
    }
}

// Handles the buttons that act directly, and the course check box, telling them apart by the
// sender.
void OLMobileResponsesCourseSelectionViewController::buttonClicked(QObject *sender)
{
    if (sender == m_cancelButton) {
        // Closes the surrounding window if there is one; the cancellation is posted in either
        // case.
        if (window() != this)
            window()->close();
        OLNotificationCenter::defaultCenter().post(kMobileResponseConnectionCancelled);
    } else if (sender == m_startButton) {
        connectToMobileResponses();
    } else if (sender == m_defaultCourseCheckBox) {
        // Changes the pane's copy only. createMobileResponseSession picks it up at the next start,
        // and it reaches the settings once that session exists. Unchecking leaves no default
        // course.
        if (m_defaultCourseCheckBox->isChecked()) {
            if (const auto course = courseOfItem(m_coursePopUpButton->currentIndex()))
                m_currentDefaultCourse = course->courseId;
        } else {
            m_currentDefaultCourse.clear();
        }
    } else if (sender == m_removeSessionIdButton) {
        const int index = m_sessionPopUpButton->currentIndex();
        // Random is not a reservation and has nothing to remove.
        if (index < 0 || m_sessionPopUpButton->itemData(index, kTagRole).toInt() == kRandomSessionTag)
            return;
        QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
        // Both lists are loaded again whether or not the removal succeeded, so the pane shows what
        // the service now holds. No ID is asked for, so the account's default is selected if it is
        // still listed.
        OLMobileResponsesWebService::sharedInstance()->removeReservedSession(m_sessionPopUpButton->itemText(index), [self](bool) {
            OLQueue::main()->async([self] {
                if (self)
                    self->loadCoursesAndSessions(QString());
            });
        });
    }
}

// Sends the new default session ID, or its removal, to the service immediately, without waiting
// for a session to start.
void OLMobileResponsesCourseSelectionViewController::checkboxChanged(QObject *sender)
{
    if (sender != m_defaultSessionIdCheckBox)
        return;
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    auto service = OLMobileResponsesWebService::sharedInstance();
    if (m_defaultSessionIdCheckBox->isChecked()) {
        const int index = m_sessionPopUpButton->currentIndex();
        if (index < 0)
            return;
        const QString id = m_sessionPopUpButton->itemText(index);
        // The local copy follows only after the service has agreed, because popUpChanged compares
        // against it to decide whether an ID is shown as the default. The ID is captured now, as
        // the selection may have changed by the time the answer arrives.
        service->setDefaultSession(id, [self, id](bool success) {
            if (success)
                OLQueue::main()->async([self, id] {
                    if (self)
                        self->m_currentDefaultSessionId = id;
                });
        });
    } else {
        service->clearDefaultSession([self](bool success) {
            if (success)
                OLQueue::main()->async([self] {
                    if (self)
                        self->m_currentDefaultSessionId.clear();
                });
        });
    }
}

void OLMobileResponsesCourseSelectionViewController::controlTextDidChange(QObject *sender)
{
    if (sender == m_courseNameTextField)
        updateControlState(true);
}

// Reloads after a reservation so the new ID appears in the list. Runs on the main thread, as the
// observer set up in viewDidLoad queues it there.
void OLMobileResponsesCourseSelectionViewController::notificationCallback(const OLNotification &notification)
{
    if (notification.name != kNotificationSessionReserved)
        return;
    // The pointer form of any_cast gives null instead of throwing when the object is not a
    // QString; the reload then selects the account's default.
    const auto *id = std::any_cast<QString>(&notification.object);
    loadCoursesAndSessions(id ? *id : QString());
}

// Opens the window for reserving an ID, at most one at a time: a further click brings the open one
// to the front.
void OLMobileResponsesCourseSelectionViewController::openReserveWindow()
{
    if (m_reserveWindow) {
        m_reserveWindow->raise();
        m_reserveWindow->activateWindow();
        return;
    }
    auto pane = OLMobileResponsesStoryboard::storyboard().instantiateController<OLMobileResponsesReserveSessionViewController>(
        kReserveSessionViewControllerIdentifier);
    if (!pane)
        return;
    // A window of its own, over the session window; the pane closes it.
    auto *reserveWindow = new QWidget(window(), Qt::Dialog);
    reserveWindow->setObjectName(QStringLiteral("reserveSessionWindow"));
    // Closing destroys the window together with the pane inside it, so the next click builds both
    // anew.
    reserveWindow->setAttribute(Qt::WA_DeleteOnClose);
    reserveWindow->setWindowModality(Qt::WindowModal);
    reserveWindow->setWindowTitle(OLLocalizedString("Reserve Session ID", "reserve window title"));
    auto *layout = new QVBoxLayout(reserveWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the size its content asks for: it follows the content and the user cannot
    // resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Ownership passes from the smart pointer to Qt here; the parent set on the next line deletes
    // the pane with the window.
    OLMobileResponsesReserveSessionViewController *content = pane.release();
    content->setParent(reserveWindow);
    layout->addWidget(content);
    content->loadViewIfNeeded();
    m_reserveWindow = reserveWindow;
    reserveWindow->show();
}

// ---------------------------------------------------------------- starting

void OLMobileResponsesCourseSelectionViewController::connectToMobileResponses()
{
    const int courseIndex = m_coursePopUpButton->currentIndex();
    const std::optional<OLServerCourse> course = courseOfItem(courseIndex);
    QString courseToCreate;
    if (!course && courseIndex >= 0)
        courseToCreate = m_courseNameTextField->text();
    QString sessionId;
    const int sessionIndex = m_sessionPopUpButton->currentIndex();
    if (sessionIndex >= 0) {
        const int tag = m_sessionPopUpButton->itemData(sessionIndex, kTagRole).toInt();
        // Only a reserved row passes its text on. Random leaves sessionId empty, and so does a row
        // without a tag, whose data reads as 0.
        if (tag != 0 && tag != kRandomSessionTag)
            sessionId = m_sessionPopUpButton->itemText(sessionIndex);
    }
    createMobileResponseSession(course, courseToCreate, sessionId);
}

// Creates the course first if a name was given, then goes on to startSession. The controls go off
// here and come back on in startSession's success path or through showAlertAndEnable, so a new
// early exit must take one of these ways too.
void OLMobileResponsesCourseSelectionViewController::createMobileResponseSession(const std::optional<OLServerCourse> &withCourse,
                                                                                 const QString &courseToCreate,
                                                                                 const QString &sessionId)
{
    updateControlState(false);
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    // Read on the main thread now; the background steps use this copy.
    const QString defaultCourse = m_currentDefaultCourse;
    OLQueue::global()->async([self, withCourse, courseToCreate, sessionId, defaultCourse] {
        std::optional<OLServerCourse> course = withCourse;
        if (!courseToCreate.isEmpty()) {
            // Waits for the answer, which is why this step runs on the global queue and not on the
            // main thread.
            course = OLGatewayAPIWebService::sharedInstance()->synchronousCreateCourse(courseToCreate);
            if (!course) {
                // A session is not started in a course other than the one asked for.
                OLQueue::main()->async([self] {
                    if (self)
                        self->showAlertAndEnable(OLLocalizedString("The course could not be created.", "alert message"));
                });
                return;
            }
        }
        OLQueue::main()->async([self, course, sessionId, defaultCourse] {
            if (self)
                self->startSession(course, sessionId, defaultCourse);
        });
    });
}

// Authenticates, creates the session and, only once that has succeeded, stores the default course
// and announces the session. A failed start thus leaves the saved settings as they were.
void OLMobileResponsesCourseSelectionViewController::startSession(std::optional<OLServerCourse> course, const QString &sessionId,
                                                                  const QString &defaultCourse)
{
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    auto service = OLMobileResponsesWebService::sharedInstance();
    // The session is asked for whatever the device authentication answered: the service
    // itself decides, and a refusal there ends in the alert below.
    service->authenticate([self, service, course = std::move(course), sessionId, defaultCourse](bool) {
        service->createSession(sessionId, course, [self, service, defaultCourse](OLPXCreateSessionResult result) {
            if (result != OLPXCreateSessionResult::success) {
                // Ends the sign-in made for this attempt, so the next one begins again with
                // authenticate.
                service->signOut();
                const QString message =
                    result == OLPXCreateSessionResult::sessionNotAvailable
                        ? OLLocalizedString("Default Session ID is already in use.", "alert message")
                        : OLLocalizedString("There was an error connecting to Mobile Responses.", "alert message");
                OLQueue::main()->async([self, message] {
                    if (self)
                        self->showAlertAndEnable(message);
                });
                return;
            }
            // Tags crash reports with the course as name and ID: a course "Biology" with the ID
            // "42" gives "Biology, 42". A session without a course leaves the tag alone.
            if (const auto session = service->currentSession(); session && session->course)
                OLCrashReporter::sharedReporter()->setValue(
                    session->course->name + QStringLiteral(", ") + session->course->courseId, kCrashReportingTagCourse);
            auto settingsController = OLSettingsController::sharedInstance();
            auto settings = settingsController->softwareSettings();
            // Saves to the server only if the default has really changed, sparing a request on an
            // ordinary start.
            if (settings->defaultCourse() != defaultCourse) {
                settings->setDefaultCourse(defaultCourse);
                settingsController->saveToServer();
            }
            // Posted straight from the service callback, without the hop to the main queue that
            // the controls below get.
            OLNotificationCenter::defaultCenter().post(kMobileResponseSessionCreated);
            OLQueue::main()->async([self] {
                if (self)
                    self->updateControlState(true);
            });
        });
    });
}

// Common end of a failed start: tells the user and lets them try again. Call on the main thread.
void OLMobileResponsesCourseSelectionViewController::showAlertAndEnable(const QString &message)
{
    QPointer<OLMobileResponsesCourseSelectionViewController> self = this;
    OLAlertHandler::showAlert(kAppName, message);
    // The pane may have been destroyed while the alert was up, so members are touched only after
    // this check.
    if (self)
        updateControlState(true);
}
