/*
 * Builds a window with a title and three lines of text for version, language and region. The
 * constructor does all the work: it sets the colours, creates the labels and stacks them in a
 * layout. The values are read once, so a window that is already open does not follow a later
 * change of region.
 */
#include "MainWindow/OLAboutWindow.h"

#include "BVDataObjects/Extensions/OLBundleVersion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLLocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

OLAboutWindow::OLAboutWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("aboutWindow"));
    setWindowTitle(OLLocalizedString("About %1", "about window title, parameter is the application name").arg(kAppName));
    setAutoFillBackground(true);
    // Set on the window, from which the child labels take their text colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    colours.setColor(QPalette::WindowText, OLColor::customTextColor());
    setPalette(colours);

    const auto region = OLSettingsController::sharedInstance()->systemSettings()->selectedRegion();
    // Creates one line whose text can be selected with the mouse and copied. The label is a child
    // of the window, which deletes it; the members only point to it.
    const auto line = [this](const QString &name, const QString &text) {
        auto *label = new QLabel(text, this);
        label->setObjectName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_versionLabel = line(QStringLiteral("versionLabel"),
                          OLLocalizedString("Version: %1", "software version label, parameter is the software version")
                              .arg(OLBundleVersion::fullVersion()));
    m_languageLabel = line(QStringLiteral("languageLabel"),
                           OLLocalizedString("Language: %1", "software language label, parameter is the language")
                               .arg(OLString::currentLanguage()));
    // Without a selected region the line reads "Region: " with nothing after it.
    m_regionLabel = line(QStringLiteral("regionLabel"),
                         OLLocalizedString("Region: %1", "region label, parameter is the region name")
                             .arg(region ? region->displayName() : QString()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Brevano web"), this);
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont heading = title->font();
    // A quarter larger than the default font, so 10 points become 12.5.
    heading.setPointSizeF(heading.pointSizeF() * 1.25);
    heading.setBold(true);
    title->setFont(heading);
    layout->addWidget(title);
    // This order is the order on screen, below the title.
    for (QLabel *label : {m_versionLabel, m_languageLabel, m_regionLabel})
        layout->addWidget(label);
    setMinimumWidth(280);
}
