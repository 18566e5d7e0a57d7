/*
 * Builds a small dialog window that says PowerPoint was not found and gives a phone number and a
 * mail link. The constructor creates the text view and the button, then viewDidLoad sets the
 * colours and composes the HTML. A click on the link goes through textViewClickedOnLink to the
 * user's mail program, and a click on OK closes the window.
 */
#include "Dashboard/OLPowerPointDisabledViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLWorkspace.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include <QTextBrowser>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {
const QString kPlaceholder = QStringLiteral("[OL_SUPPORT_EMAIL]");
}

OLPowerPointDisabledViewController::OLPowerPointDisabledViewController(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("powerPointDisabledViewController"));
    setWindowTitle(kAppName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    m_textView = new QTextBrowser(this);
    m_textView->setObjectName(QStringLiteral("textView"));
    // The browser would otherwise try to load a clicked link into itself; now a click only raises
    // anchorClicked.
    m_textView->setOpenLinks(false);
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setMinimumSize(420, 130);
    layout->addWidget(m_textView, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The window's one action, in the theme's flat look.
    m_okButton = new OLButton(std::make_shared<OLThemeButtonCell>(), this);
    m_okButton->setText(OLLocalizedString("OK", "button text"));
    m_okButton->setMinimumSize(80, 28);
    m_okButton->setObjectName(QStringLiteral("okButton"));
    m_okButton->setDefault(true);
    buttons->addWidget(m_okButton);
    layout->addLayout(buttons);
    connect(m_okButton, &QPushButton::clicked, this, [this] { buttonClicked(m_okButton); });
    connect(m_textView, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) { textViewClickedOnLink(url); });
    // Runs last, since it needs m_textView.
    viewDidLoad();
}

void OLPowerPointDisabledViewController::viewDidLoad()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    // Base is the role the text view paints its background with, Window the one for the dialog
    // around it.
    palette.setColor(QPalette::Base, OLColor::customViewBackground());
    setPalette(palette);
    m_textView->setPalette(palette);

    QString text = OLLocalizedString("Brevano was unable to find the location of the PowerPoint executable.\n\n"
                                     "If PowerPoint is installed please contact customer support at %@ or %@.",
                                     "alert text, first parameter is the support phone number, second parameter is the "
                                     "support email address");
    // The first "%@" becomes the phone number, and the next search then finds the second one. A
    // translation must keep this order; a marker that is absent is skipped.
    const qsizetype first = text.indexOf(QStringLiteral("%@"));
    if (first >= 0)
        text.replace(first, 2, kOsterlinSupportPhoneNumber);
    const qsizetype second = text.indexOf(QStringLiteral("%@"));
    if (second >= 0)
        text.replace(second, 2, kPlaceholder);
    // Escaping comes before any markup is added, or the line breaks and the link would show as
    // plain text. That is why the address is only a placeholder until the next step.
    QString html = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    html.replace(kPlaceholder.toHtmlEscaped(), supportEmailLink());
    // Both values go into one arg call, which fills the markers in a single pass. In chained
    // calls, a "%20" from the encoded mail subject could be taken for a marker.
    m_textView->setHtml(
        QStringLiteral("<div style=\"font-size:14pt; color:%1;\">%2</div>").arg(OLColor::customTextColor().name(), html));
}

void OLPowerPointDisabledViewController::buttonClicked(QObject *sender)
{
    // A call with any other sender leaves the window open.
    if (sender == m_okButton)
        close();
}

bool OLPowerPointDisabledViewController::textViewClickedOnLink(const QUrl &link)
{
    if (!link.isValid() || link.isEmpty())
        return false;
    return OLWorkspace::openUrl(link);
}

QUrl OLPowerPointDisabledViewController::supportEmailUrl()
{
    QUrl url(QStringLiteral("mailto:") + kOsterlinSupportEmail);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Brevano web - PowerPoint Disabled"));
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

QString OLPowerPointDisabledViewController::supportEmailLink()
{
    const QUrl url = supportEmailUrl();
    // Without a valid address the link is empty, and the placeholder simply disappears from the
    // text.
    if (url.isEmpty())
        return QString();
    return QStringLiteral("<a href=\"%1\" style=\"font-size:14pt;\">%2</a>")
        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), kOsterlinSupportEmail.toHtmlEscaped());
}
