/*
 * Shows the application's name, version, language and region, with a link to the website and an
 * update check. The constructor creates the widgets and then calls viewDidLoad, which colours the
 * view and fills the labels once. Both buttons go through buttonClicked. The update check requires
 * an account, clears a skipped version, and then runs the update window modally, finding its parts
 * by property and class name so that no update header is needed here.
 */
#include "BVSignIn/About/OLAboutViewController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLCellDrawing.h"
#include "BVUI/UI/Buttons/OLHyperlinkThemeButtonCell.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Windows/OLModalSession.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"
#include "BVUI/UI/Windows/OLWindowController.h"
#include "platform/OLBundle.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLWorkspace.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// "%@" of the Parts' texts is the one parameter.
QString withParameter(QString text, const QString &value)
{
    // Replaces the first placeholder only, so a "%@" inside the value itself is not expanded. In
    // "Version: %@" it is found at 9 and its two characters give way to the value; a text without
    // one is returned unchanged.
    const qsizetype at = text.indexOf(QStringLiteral("%@"));
    if (at >= 0)
        text.replace(at, 2, value);
    return text;
}

// Tries the two known controller classes, then a "window" property for other types. A null
// controller passes through the casts and gives null, so the caller has one result to check.
QWidget *windowOf(QObject *controller)
{
    if (auto *modal = qobject_cast<OLModalWindowController *>(controller))
        return modal->window();
    if (auto *plain = qobject_cast<OLWindowController *>(controller))
        return plain->window();
    const QVariant window = controller ? controller->property("window") : QVariant();
    return window.isValid() ? window.value<QWidget *>() : nullptr;
}

} // namespace

// Qt::Window makes this a window of its own even when a parent is given.
OLAboutViewController::OLAboutViewController(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("aboutViewController"));
    // Empty when the bundle has no such entry; the title and the heading then both use kAppName.
    const QString appName = OLBundle::main()->infoValue(QStringLiteral("CFBundleName")).toString();
    setWindowTitle(OLLocalizedString("About %1", "about window title, parameter is the application name")
                       .arg(appName.isEmpty() ? kAppName : appName));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    auto *title = new QLabel(appName.isEmpty() ? kAppName : appName, this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont heading = title->font();
    // Scaled from the current font, so a 12-point default gives a 15-point heading.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setBold(true);
    title->setFont(heading);
    layout->addWidget(title);
    // Labels are added to the layout as they are created, so the order of the three calls is their
    // order on screen.
    const auto line = [this, layout](const QString &name) {
        auto *label = new QLabel(this);
        label->setObjectName(name);
        label->setTextFormat(Qt::PlainText); // the region's name comes from the server
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label);
        return label;
    };
    m_versionLabel = line(QStringLiteral("versionLabel"));
    m_languageLabel = line(QStringLiteral("languageLabel"));
    m_regionLabel = line(QStringLiteral("regionLabel"));

    m_osterlinLinkButton = new OLButton(std::make_shared<OLHyperlinkThemeButtonCell>(), this);
    m_osterlinLinkButton->setObjectName(QStringLiteral("osterlinLinkButton"));
    // The link draws its title in its own font; the size hint follows that font.
    m_osterlinLinkButton->setFont(OLCellDrawing::systemFont(13));
    m_osterlinLinkButton->setText(QStringLiteral("www.osterlin.com"));
    // Measured from the button's font and text, so both have to be set first; the 4 extra pixels
    // leave a little room. The fixed width keeps the clickable area to the text.
    m_osterlinLinkButton->setFixedWidth(m_osterlinLinkButton->fontMetrics().horizontalAdvance(m_osterlinLinkButton->text()) + 4);
    m_osterlinLinkButton->setCursor(Qt::PointingHandCursor);
    auto link = new QHBoxLayout;
    link->addWidget(m_osterlinLinkButton);
    link->addStretch(1);
    layout->addLayout(link);

    layout->addSpacing(8);
    auto cell = std::make_shared<OLThemeButtonCell>();
    m_checkForUpdatesButton = new OLButton(cell, this);
    m_checkForUpdatesButton->setObjectName(QStringLiteral("checkForUpdatesButton"));
    m_checkForUpdatesButton->setFont(cell->titleFont());
    m_checkForUpdatesButton->setText(OLLocalizedString("Check for Updates", "button text"));
    m_checkForUpdatesButton->setMinimumSize(80, 28);
    auto buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_checkForUpdatesButton);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_checkForUpdatesButton, &QPushButton::clicked, this, [this] { buttonClicked(m_checkForUpdatesButton); });
    connect(m_osterlinLinkButton, &QPushButton::clicked, this, [this] { buttonClicked(m_osterlinLinkButton); });
    // Comes last because viewDidLoad writes to the labels created above.
    viewDidLoad();
}

OLAboutViewController::~OLAboutViewController() = default;

void OLAboutViewController::viewDidLoad()
{
    // Without this a child widget would not paint the window colour set in the palette below.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    colours.setColor(QPalette::WindowText, OLColor::customTextColor());
    setPalette(colours);

    // No region may be selected; the line then ends after "Region: " instead of dereferencing
    // null.
    const auto region = OLSettingsController::sharedInstance()->systemSettings()->selectedRegion();
    m_versionLabel->setText(withParameter(
        OLLocalizedString("Version: %@", "software version label, parameter is the software version"),
        OLBundleVersion::fullVersion()));
    m_languageLabel->setText(withParameter(
        OLLocalizedString("Language: %@", "software language label, parameter is the language"), OLString::currentLanguage()));
    m_regionLabel->setText(withParameter(OLLocalizedString("Region: %@", "region label, parameter is the region name"),
                                         region ? region->displayName() : QString()));
}

void OLAboutViewController::buttonClicked(QObject *sender)
{
    if (!sender)
        return;
    if (sender == m_checkForUpdatesButton)
        checkForUpdates();
    else if (sender == m_osterlinLinkButton)
        openOsterlinSite();
}

void OLAboutViewController::openOsterlinSite()
{
    // Strict parsing rejects malformed text instead of repairing it, and an address without a
    // scheme counts as relative. In either case nothing is opened.
    const QUrl url(kOsterlinURL, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return;
    OLWorkspace::openUrl(url);
}

// Without an account it shows an alert and stops before any setting is touched.
void OLAboutViewController::checkForUpdates()
{
    if (!OLAccountInfo::sharedInfo()->account()) {
        OLAlertHandler::showAlert(
            OLLocalizedString("Check for Updates", "alert title"),
            OLLocalizedString("You must be signed in to your Osterlin account to update. Sign In and try again.", "alert message"));
        return;
    }
    // Asking by hand undoes an earlier "skip this version".
    const auto settings = OLSettingsController::sharedInstance();
    // Cleared before the window opens, so the check that follows no longer sees the skipped
    // version. It stays cleared even if the window cannot be created.
    settings->softwareSettings()->setIgnoreMacVersionUpdate(std::nullopt);
    settings->saveToServer();

    // Kept in a member so the controller outlives this call; a later check replaces it.
    m_updateWindowController = m_updateStoryboard.instantiateInitialController();
    QWidget *window = windowOf(m_updateWindowController.get());
    // A controller without a window cannot be run, so it is released at once.
    if (!window) {
        m_updateWindowController.reset();
        return;
    }
    // A missing property or a content object of another class skips this step, and the window
    // still opens.
    const QVariant content = m_updateWindowController->property("contentViewController");
    if (QObject *update = content.isValid() ? content.value<QObject *>() : nullptr;
        update && update->inherits("OLUpdateViewController"))
        QMetaObject::invokeMethod(update, "showCheckForUpdates", Qt::DirectConnection);
    // Blocks until the session ends, which is why showCheckForUpdates is invoked directly
    // beforehand. Controllers of other types have no runModal here, so their window is run through
    // OLModalSession.
    if (auto *modal = qobject_cast<OLModalWindowController *>(m_updateWindowController.get()))
        modal->runModal();
    else
        OLModalSession::run(window);
}
