/*
 * Builds the reconnect window in code and turns its two buttons into delegate calls. The window
 * has two states, both set by updateUI(): waiting for an answer, with live buttons and a still
 * spinner, or retrying, with dead buttons and a turning one. Retry moves to the second state, and
 * the delegate brings back the first when the attempt fails. The delegate is held weakly and
 * locked for the length of a call, so the window does not keep it alive.
 */
#include "Alerts/OLClikraAlertWindowController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A free function because the base class takes the window in its constructor, before this class's
// own members exist.
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(OLClikraAlertWindowController::kWindowNibName);
    window->setWindowTitle(kAppName);
    return window;
}
} // namespace

OLClikraAlertWindowController::OLClikraAlertWindowController() : OLModalWindowController(makeWindow())
{
    QWidget *content = window();
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    content->setPalette(palette);
    content->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    m_label = new QLabel(content);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setWordWrap(true);
    // Plain text keeps characters such as < in a message from being read as markup.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMinimumWidth(340);
    layout->addWidget(m_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_progressIndicator = new OLSpinningIndicator(content, 20);
    m_progressIndicator->setObjectName(QStringLiteral("progressIndicator"));
    row->addWidget(m_progressIndicator);
    row->addStretch(1);
    // The content widget is the parent and so owns the button. The click passes the button itself
    // along, since buttonClicked() tells the two apart by comparing pointers.
    auto makeButton = [this, content](const char *name, const QString &title, bool primary) {
        auto cell = std::make_shared<OLThemeButtonCell>();
        // Close is a text button beside the filled Retry.
        cell->setDrawsBackground(primary);
        auto *button = new OLButton(cell, content);
        button->setObjectName(QString::fromLatin1(name));
        button->setText(title);
        button->setMinimumSize(80, 28);
        connect(button, &QAbstractButton::clicked, this, [this, button] { buttonClicked(button); });
        return button;
    };
    m_closeButton = makeButton("closeButton", OLLocalizedString("Close", "button text"), false);
    m_retryButton = makeButton("retryButton", OLLocalizedString("Retry", "button text"), true);
    row->addWidget(m_closeButton);
    row->addWidget(m_retryButton);
    layout->addLayout(row);
}

void OLClikraAlertWindowController::show()
{
    // The text and button state are set before adjustSize(), so the window is measured with the
    // message it will show.
    setMessage(OLLocalizedString("Clicker support has been disconnected. Do you want to reconnect?",
                                 "mobile responses disconnect message"));
    updateUI(true);
    window()->adjustSize();
    window()->show();
    window()->raise();
    window()->activateWindow();
}

void OLClikraAlertWindowController::setMessage(const QString &message) { m_label->setText(message); }

void OLClikraAlertWindowController::buttonClicked(QObject *sender)
{
    if (!sender)
        return;
    const auto delegate = m_delegate.lock();
    if (sender == m_closeButton.data()) {
        window()->close(); // the delegate hears of it from windowWillClose()
    } else if (sender == m_retryButton.data()) {
        // The retrying state comes before the delegate call, because the delegate may close this
        // window during it when there is nothing to rejoin. Set afterwards, it would restart the
        // spinner on a closed window.
        updateUI(false);
        if (delegate)
            delegate->clikraAlertRetryClicked();
    }
}

void OLClikraAlertWindowController::windowWillClose()
{
    // The base class finishes its own closing work first, as the delegate answers by giving up
    // this controller and scheduling its deletion.
    OLModalWindowController::windowWillClose();
    if (const auto delegate = m_delegate.lock())
        delegate->clikraAlertWindowClosed();
}

void OLClikraAlertWindowController::updateUI(bool enabled)
{
    m_closeButton->setEnabled(enabled);
    m_retryButton->setEnabled(enabled);
    if (enabled)
        m_progressIndicator->stopAnimation();
    else
        m_progressIndicator->startAnimation();
}
