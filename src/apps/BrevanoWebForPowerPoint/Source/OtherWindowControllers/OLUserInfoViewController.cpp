/*
 * Shows the signed-in user's details and opens the profile page in the browser on request. The
 * labels are created empty and filled by viewWillAppear at each show, so a change of account
 * appears the next time the view is opened. The profile link goes from the button to a worker,
 * which asks the account server for a signed-in address and checks it, and then back to the main
 * queue to open it.
 */
#include "OtherWindowControllers/OLUserInfoViewController.h"

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVWebService/WebServices/AccountServer/OLAccountServerWebService.h"
#include "BVWebService/WebServices/Regions/OLServerAddressPolicy.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"
#include "platform/OLWorkspace.h"

#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

OLUserInfoViewController::OLUserInfoViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("userInfoView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(4);
    auto label = [this, layout](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        // The labels hold account data, so markup in a name is shown as typed and not rendered as
        // rich text, which QLabel would otherwise detect by itself.
        l->setTextFormat(Qt::PlainText);
        layout->addWidget(l);
        return l;
    };
    m_nameLabel = label("nameLabel");
    QFont bold = m_nameLabel->font();
    bold.setBold(true);
    m_nameLabel->setFont(bold);
    m_emailLabel = label("emailLabel");
    m_roleLabel = label("roleLabel");
    m_organizationLabel = label("organizationLabel");
    m_seatsLabel = label("seatsLabel");
    layout->addSpacing(6);
    m_viewProfileButton = new QPushButton(OLLocalizedString("View Profile", "button text"), this);
    m_viewProfileButton->setObjectName(QStringLiteral("viewProfileButton"));
    m_viewProfileButton->setFlat(true);
    layout->addWidget(m_viewProfileButton, 0, Qt::AlignLeft);
    connect(m_viewProfileButton, &QPushButton::clicked, this, [this] { buttonClicked(m_viewProfileButton); });
}

void OLUserInfoViewController::showEvent(QShowEvent *event)
{
    // The labels are filled before the base class handles the event, so the view does not appear
    // with the previous user's details.
    viewWillAppear();
    QWidget::showEvent(event);
}

void OLUserInfoViewController::viewWillAppear()
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    palette.setColor(QPalette::WindowText, OLColor::customTextColor());
    setPalette(palette);
    setAutoFillBackground(true);
    // The seats label is hidden whether or not there is an account, and no text is set on it here.
    m_seatsLabel->hide();
    const auto account = OLAccountInfo::sharedInfo()->account();
    if (!account) {
        // With nobody signed in, the old texts are cleared so that the last user's details do not
        // remain.
        m_nameLabel->clear();
        m_emailLabel->clear();
        m_roleLabel->clear();
        m_organizationLabel->hide();
        return;
    }
    // Both names are given to one arg call, which replaces the two places in a single pass. A
    // first name that contains "%2" is therefore not filled with the last name.
    m_nameLabel->setText(
        OLLocalizedString("%1 %2", "name label, first parameter is the user's first name, second parameter is the user's last name")
            .arg(account->firstName(), account->lastName()));
    m_emailLabel->setText(account->email());
    m_roleLabel->setText(account->roleName());
    const QString organization = account->organizationName();
    m_organizationLabel->setText(organization);
    // An empty organization hides its label so that the layout leaves no blank row.
    m_organizationLabel->setVisible(!organization.isEmpty());
}

void OLUserInfoViewController::buttonClicked(QObject *sender)
{
    if (sender != m_viewProfileButton)
        return;
    // The account server's answer is awaited on a worker, not on the main thread.
    const QString address = OLServerURLs::instructorServerURL() + QStringLiteral("#/profile");
    // The block captures the address alone and not this view, so the popover may be closed and
    // deleted while the request is running.
    OLQueue::global()->async([address] {
        const std::optional<QString> signedIn = OLAccountServerWebService::sharedInstance()->authenticatedRequestURL(address);
        if (!signedIn)
            return;
        // Strict parsing makes a malformed address invalid instead of repairing it. A relative
        // address has no scheme and is dropped too, so the click then has no effect.
        const QUrl url(*signedIn, QUrl::StrictMode);
        if (!url.isValid() || url.isRelative())
            return;
        // The address comes from the server: only the current region's hosts are opened.
        if (!OLServerAddressPolicy::check(url, QStringLiteral("OLUserInfoViewController")))
            return;
        OLQueue::main()->async([url] { OLWorkspace::openUrl(url); });
    });
}
