#pragma once

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Windows/OLStoryboard.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <memory>

// The About page of both applications: the version of the running application, its
// interface language and the stored region, a link to the maker's web site, and Check
// for Updates, which opens the update window in its checking state and runs it
// modally. The labels are filled once, when the page is made. Main thread only.
//
// The update window is reached through its storyboard's name, so this page needs
// nothing of the library that builds it.
class OLAboutViewController : public QWidget {
    Q_OBJECT
public:
    // The page is a window of its own, also with a parent (which only owns it).
    explicit OLAboutViewController(QWidget *parent = nullptr);
    ~OLAboutViewController() override;

    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *languageLabel() const { return m_languageLabel; }
    QLabel *regionLabel() const { return m_regionLabel; }
    OLButton *checkForUpdatesButton() const { return m_checkForUpdatesButton; }
    OLButton *osterlinLinkButton() const { return m_osterlinLinkButton; }
    const OLStoryboard &updateStoryboard() const { return m_updateStoryboard; }
    // The update window made by the last Check for Updates (null before the first).
    QObject *updateWindowController() const { return m_updateWindowController.get(); }

    // Both buttons' action, told apart by identity; any other sender does nothing.
    void buttonClicked(QObject *sender);

private:
    void viewDidLoad();
    void openOsterlinSite();
    void checkForUpdates();

    QPointer<QLabel> m_versionLabel;
    QPointer<QLabel> m_languageLabel;
    QPointer<QLabel> m_regionLabel;
    QPointer<OLButton> m_checkForUpdatesButton;
    QPointer<OLButton> m_osterlinLinkButton;
    OLStoryboard m_updateStoryboard{QStringLiteral("SoftwareUpdate")};
    std::unique_ptr<QObject> m_updateWindowController;
};
