#include "MainWindow/OLMainWindowController.h"

#include "MainWindow/OLAddInApplication.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVMobileResponses/MobileResponses/OLMobileResponsesStoryboard.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "platform/OLLocalizedString.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

OLMainWindowController::OLMainWindowController() : m_window(std::make_unique<QWidget>())
{
    m_window->setObjectName(QStringLiteral("mainWindow"));
    m_window->setWindowTitle(QStringLiteral("Brevano web for PowerPoint"));
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    m_window->setPalette(palette);
    m_window->setAutoFillBackground(true);

    auto *layout = new QHBoxLayout(m_window.get());
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(12);
    auto *title = new QLabel(QStringLiteral("Brevano"), m_window.get());
    QFont heading = title->font();
    heading.setPointSizeF(heading.pointSizeF() + 2);
    heading.setBold(true);
    title->setFont(heading);
    layout->addWidget(title);
    layout->addStretch(1);
    m_userLabel = new QLabel(m_window.get());
    m_userLabel->setObjectName(QStringLiteral("userLabel"));
    layout->addWidget(m_userLabel);
    m_mobileResponsesButton = new OLButton(std::make_shared<OLThemeButtonCell>(), m_window.get());
    m_mobileResponsesButton->setText(OLLocalizedString("Mobile Responses", "toolbar button"));
    m_mobileResponsesButton->setMinimumHeight(28);
    m_mobileResponsesButton->setObjectName(QStringLiteral("mobileResponsesButton"));
    layout->addWidget(m_mobileResponsesButton);
    connect(m_mobileResponsesButton, &QPushButton::clicked, this, &OLMainWindowController::showMobileResponses);
    m_window->resize(640, 56);
    updateUser();
    windowDidLoad();
}

OLMainWindowController::~OLMainWindowController()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void OLMainWindowController::windowDidLoad()
{
    // Qt follows the layout for the key-view loop by itself; the controller is the
    // window's delegate through an event filter.
    m_window->installEventFilter(this);
}

bool OLMainWindowController::windowShouldClose()
{
    if (QWidget *focus = m_window->focusWidget())
        focus->clearFocus();
    OLAddInApplication::shared().terminate();
    return true;
}

void OLMainWindowController::showWindow()
{
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void OLMainWindowController::updateUser()
{
    const auto account = OLAccountInfo::sharedInfo()->account();
    m_userLabel->setText(account ? OLLocalizedString("%1 %2", "name label").arg(account->firstName(), account->lastName())
                                 : OLLocalizedString("Not signed in", "toolbar user label"));
}

void OLMainWindowController::showMobileResponses()
{
    if (!m_sessionWindowController)
        m_sessionWindowController = OLMobileResponsesStoryboard::instantiateSessionWindowController();
    if (m_sessionWindowController)
        m_sessionWindowController->showWindow();
}

bool OLMainWindowController::eventFilter(QObject *watched, QEvent *event)
{
    // The window closes in any case; the quit may be refused while a session runs.
    if (watched == m_window.get() && event->type() == QEvent::Close && !OLAddInApplication::shared().isTerminating())
        windowShouldClose();
    return QObject::eventFilter(watched, event);
}
