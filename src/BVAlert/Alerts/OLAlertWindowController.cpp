/*
 * Builds an alert window, fills it with text and up to three buttons, and runs it as a modal
 * session. A caller sets the content first, then calls showModalAlert, which blocks until a
 * button's click goes through finish or the window is closed another way. The running and
 * finishing flags tell these two endings apart, so that the session is stopped and the hide
 * notification posted once for either. The clicked index is read after the session returns.
 */
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVUI/UI/Windows/OLWaylandFloating.h"

#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "platform/OLNotificationCenter.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>

OLAlertWindowController::OLAlertWindowController() { loadWindow(); }

// Skips loadWindow, which is why the other methods check for a window or control before using it,
// and why showModalAlert returns at once here.
OLAlertWindowController::OLAlertWindowController(WithoutWindow) {}

OLAlertWindowController::~OLAlertWindowController()
{
    // The window is destroyed after this body has run, so the filter is taken off first; otherwise
    // events sent during teardown could reach a half-destroyed controller.
    if (m_window)
        m_window->removeEventFilter(this);
}

void OLAlertWindowController::loadWindow()
{
    m_window = std::make_unique<OLAlertWindow>();
    m_window->setObjectName(QStringLiteral("AlertWindow"));
    m_window->installEventFilter(this);
    // A floating dialog, not a tile, on a tiling Wayland compositor.
    OLWaylandFloating::install(m_window.get());

    // The content view's background.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);

    m_messageLabel = new QLabel(m_window.get());
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextFormat(Qt::PlainText); // a message is never markup
    QPalette labelPalette = m_messageLabel->palette();
    labelPalette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_messageLabel->setPalette(labelPalette);
    layout->addWidget(m_messageLabel);

    // Starts with no height; setSuppressCheckboxConstraints later opens or closes this gap above
    // the check box. The layout owns the spacer, and the pointer is kept only for resizing it.
    m_topSpacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    layout->addSpacerItem(m_topSpacer);
    m_suppressCheckbox = new QCheckBox(m_window.get());
    layout->addWidget(m_suppressCheckbox);
    layout->addSpacing(20);

    auto *row = new QHBoxLayout();
    row->setSpacing(10);
    row->addStretch(1);
    auto makeButton = [this](bool primary) {
        auto cell = std::make_shared<OLThemeButtonCell>();
        // Only the first button is filled; the others are text only.
        cell->setDrawsBackground(primary);
        auto *button = new OLButton(cell, m_window.get());
        button->setMinimumSize(80, 28);
        // The controller is the connection's context, so a click can no longer call into it once
        // it is destroyed.
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonClicked(button); });
        return button;
    };
    m_button1 = makeButton(true);
    m_button2 = makeButton(false);
    m_button3 = makeButton(false);
    // The primary button sits on the right, as alerts usually place it.
    row->addWidget(m_button3);
    // Added in reverse after the stretch: for the titles "Save" and "Cancel", Cancel stands to the
    // left of Save at the right edge.
    row->addWidget(m_button2);
    row->addWidget(m_button1);
    layout->addLayout(row);
    m_button1->setDefault(true);

    setSuppressCheckboxConstraints(0, 0);
    m_suppressCheckbox->hide();
}

bool OLAlertWindowController::suppressed() const { return m_suppressCheckbox && m_suppressCheckbox->isChecked(); }

void OLAlertWindowController::setSuppressCheckboxConstraints(qreal top, qreal height)
{
    m_topConstraint = top;
    m_heightConstraint = height;
    if (m_topSpacer) {
        // A layout does not notice a spacer's changed size by itself, so it is invalidated
        // afterwards. Fractions are cut off: 14.8 becomes 14.
        m_topSpacer->changeSize(0, int(top), QSizePolicy::Minimum, QSizePolicy::Fixed);
        if (m_window && m_window->layout())
            m_window->layout()->invalidate();
    }
    if (m_suppressCheckbox)
        m_suppressCheckbox->setFixedHeight(int(height));
}

void OLAlertWindowController::setAlertTitle(const QString &alertTitle, const QString &message, const QStringList &buttons,
                                            const std::optional<QString> &suppressLabel)
{
    if (m_window)
        m_window->setWindowTitle(alertTitle);
    if (m_messageLabel)
        m_messageLabel->setText(message);

    OLButton *const answerButtons[] = {m_button1, m_button2, m_button3};
    for (int i = 0; i < 3; ++i) {
        OLButton *button = answerButtons[i];
        if (!button)
            continue;
        // Visibility is set both ways, so a controller given new content shows buttons it hid
        // before. Two titles hide the third button, and an empty list hides all three.
        const bool shown = i < buttons.size();
        button->setVisible(shown);
        if (shown)
            button->setText(buttons.at(i));
    }

    if (m_suppressCheckbox) {
        if (suppressLabel) {
            m_suppressCheckbox->setText(*suppressLabel);
            QPalette palette = m_suppressCheckbox->palette();
            palette.setColor(QPalette::WindowText, OLColor::customTextColor());
            palette.setColor(QPalette::ButtonText, OLColor::customTextColor());
            m_suppressCheckbox->setPalette(palette);
            // Cleared in both branches, so a tick from earlier content is never reported by
            // suppressed() for the new one.
            m_suppressCheckbox->setChecked(false);
            m_suppressCheckbox->show();
            setSuppressCheckboxConstraints(20, 14);
        } else {
            m_suppressCheckbox->setChecked(false);
            m_suppressCheckbox->hide();
            setSuppressCheckboxConstraints(0, 0);
        }
    }
    // Done last, because the fitting size depends on the text, the visible buttons and the check
    // box's space set above.
    if (m_window)
        m_window->adjustSize();
}

void OLAlertWindowController::showModalAlert()
{
    // Nothing is shown or posted in these cases, and the clicked index keeps its earlier value.
    // The running check also stops a second session on the same window.
    if (!m_window || m_running || OLModalSession::refusesNewSessions())
        return;
    m_running = true;
    // Reset for each run; left over from an earlier button press, it would suppress the hide
    // notification when this run is closed by other means.
    m_finishing = false;
    // The owner keeps the controller until this returns; should it let go anyway,
    // the window goes with it, the session ends and nothing here is touched again.
    const QPointer<OLAlertWindowController> guard(this);

    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    QApplication::setActiveWindow(m_window.get());
    // Posted before run, which blocks until the session ends.
    OLNotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationShowingModalAlert));
    OLModalSession::run(m_window.get());
    if (!guard)
        return;
    m_running = false;
    // Closed some other way than by a button: observers still hear that the
    // alert has gone, so nothing stays lowered behind it.
    if (!m_finishing)
        OLNotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationHideModalAlert));
}

// The index follows the button's position in the title list, not its place on screen. An unknown
// or null sender leaves the index alone but still ends the alert.
void OLAlertWindowController::buttonClicked(QAbstractButton *sender)
{
    if (sender && sender == m_button1)
        m_clickedButton = 0;
    else if (sender && sender == m_button2)
        m_clickedButton = 1;
    else if (sender && sender == m_button3)
        m_clickedButton = 2;
    finish();
}

void OLAlertWindowController::finish()
{
    // Set before close, which delivers its Close event to eventFilter at once. The flag keeps the
    // filter from stopping the session too, and showModalAlert from posting a second hide
    // notification.
    m_finishing = true;
    if (m_window)
        m_window->close();
    OLModalSession::stop(m_window.get());
    OLNotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationHideModalAlert));
}

bool OLAlertWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // A window closed by other means ends its session without an answer.
    if (watched == m_window.get() && event->type() == QEvent::Close && m_running && !m_finishing)
        OLModalSession::stop(m_window.get());
    // The event is only observed: QObject's own filter returns false, so the close goes on as
    // usual.
    return QObject::eventFilter(watched, event);
}
