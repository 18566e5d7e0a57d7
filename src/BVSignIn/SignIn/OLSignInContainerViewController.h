#pragma once

#include "BVSignIn/SignIn/OLSignInProgressViewController.h"
#include "BVSignIn/SignIn/OLSignInPane.h"
#include "BVSignIn/SignIn/OLSignInViewControllerDelegate.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLCustomSegue;

// The content of the sign-in window. Each time it appears it makes fresh panes: the
// progress pane ("Connecting to server") is shown while the web pane loads the
// account server's page; the page replaces it once ready; on the success address
// the progress pane returns ("Loading") while the gateway and the sign-in controller
// finish. A failed load or a refused sign-in ends in an alert, then the window closes.
class OLSignInContainerViewController : public QWidget {
    Q_OBJECT
public:
    static inline const QString kShowProgressSegue = QStringLiteral("showProgressSegue");
    static inline const QString kShowSignInSegue = QStringLiteral("showSignInSegue");

    explicit OLSignInContainerViewController(QWidget *parent = nullptr);
    ~OLSignInContainerViewController() override;

    QWidget *containerView() const { return m_containerView; }
    OLSignInProgressViewController *progressController() const { return m_progressController; }
    OLSignInPane *signInController() const { return m_signInController; }
    // The pane shown in the container now, or null.
    QWidget *displayedController() const;

    // Makes both panes afresh and starts loading the page; called whenever the view
    // is about to appear.
    void viewWillAppear();
    void performSegue(const QString &identifier);
    void prepare(const OLCustomSegue &segue);

    // The web pane's delegate calls. The first two move to the main queue themselves;
    // signInSuccessful runs on the main thread, where the web view reports.
    void signInPageFailedToLoad();
    void signInPageLoaded();
    void signInSuccessful(const QList<QNetworkCookie> &cookies);

protected:
    void showEvent(QShowEvent *event) override;

private:
    class DelegateAdapter;

    void showFailureAndClose();

    QPointer<QWidget> m_containerView;
    QPointer<OLSignInProgressViewController> m_progressController;
    QPointer<OLSignInPane> m_signInController;
    std::shared_ptr<DelegateAdapter> m_adapter;
    // One alert per appearance, however many loads fail.
    bool m_failureShown = false;
};
