/*
 * Builds a small modal window with a heading, a message and an OK button, and runs it until it is
 * closed. The window is made before the base class is constructed and handed to it, and the
 * constructor then fills it through window(). showModalWindow sizes and centres it and enters the
 * modal loop, and the OK button ends that loop by closing the window.
 */
#include "OtherWindowControllers/OLSystemRequirementsWindowController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(OLSystemRequirementsWindowController::kWindowNibName);
    window->setWindowTitle(OLLocalizedString("System Requirements", "window title"));
    return window;
}
} // namespace

OLSystemRequirementsWindowController::OLSystemRequirementsWindowController() : OLModalWindowController(makeWindow())
{
    // From here on the window is reached through the base class, which was given it by the
    // constructor's initializer.
    QWidget *content = window();
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(10);
    QPalette text = content->palette();
    text.setColor(QPalette::WindowText, OLColor::customTextColor());
    content->setPalette(text);

    auto *heading = new QLabel(OLLocalizedString("Microsoft PowerPoint is required", "system requirements heading"), content);
    heading->setObjectName(QStringLiteral("headingLabel"));
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() + 2);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);
    auto *message = new QLabel(
        OLLocalizedString("Brevano web for PowerPoint needs Microsoft PowerPoint 2016 for Mac (version 16) or later. "
                          "Install or update PowerPoint, then start Brevano web for PowerPoint again.",
                          "system requirements message"),
        content);
    message->setObjectName(QStringLiteral("messageLabel"));
    message->setWordWrap(true);
    // The message wraps, so without a least width adjustSize could settle on a narrow, tall
    // window.
    message->setMinimumWidth(380);
    layout->addWidget(message);
    layout->addSpacing(6);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    // The button is a child of the window and goes with it; m_okButton is a guarded pointer and
    // turns null then.
    m_okButton = new OLButton(std::make_shared<OLThemeButtonCell>(), content);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setText(OLLocalizedString("OK", "button text"));
    m_okButton->setMinimumSize(80, 28);
    m_okButton->setDefault(true);
    row->addWidget(m_okButton);
    layout->addLayout(row);
    connect(m_okButton, &QAbstractButton::clicked, this, [this] { buttonClicked(m_okButton); });
    awakeFromNib();
}

void OLSystemRequirementsWindowController::awakeFromNib()
{
    // The window's present palette is the starting point, so the text colour set by the
    // constructor is kept and just the background role changes.
    QPalette palette = window()->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    window()->setPalette(palette);
    window()->setAutoFillBackground(true);
}

void OLSystemRequirementsWindowController::showModalWindow()
{
    QWidget *w = window();
    if (!w)
        return;
    // The size has to be settled before centring, which uses the window's own rectangle. With the
    // screen's centre at (960, 540) and the window's at (220, 90), the window moves to (740, 450).
    // Without a primary screen it stays where it is.
    w->adjustSize();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        w->move(screen->availableGeometry().center() - w->rect().center());
    runModal();
}

void OLSystemRequirementsWindowController::buttonClicked(QObject *sender)
{
    // A null sender is refused first: once the button is gone m_okButton is null as well, and the
    // two would compare equal.
    if (!sender || sender != m_okButton.data())
        return;
    // Closing the window ends the modal session.
    window()->close();
}
