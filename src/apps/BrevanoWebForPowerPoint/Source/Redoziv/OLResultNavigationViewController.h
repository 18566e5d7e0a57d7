#pragma once

#include "DataObjects/Polling/OLSlideInfo.h"
#include "platform/OLNotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class OLButton;
class OLPollingSession;
class OLPowerPointProxyProtocol;
class OLQueue;
class OLQuestion;
class OLSpinningIndicator;
class QLabel;
class QWidget;

// Posted on the main queue when the Redoziv shows the paging view that is already
// visible: the view asks the add-in for the slide's page again.
inline const QString kNotificationReloadResultsNavigation = QStringLiteral("OLReloadResultsNavigation");

// The Redoziv's result paging: Previous and Next over the ranked results stored with the
// shown slide, and "2 of 5". It keeps no page of its own: the add-in stores the page
// index with the slide, and every step asks the add-in for the slide (with an action
// word the add-in echoes), then draws the page that follows from the echoed index and
// stores the new index.
//
// A request is outstanding from the question to the add-in until its echo arrives or
// the time-out passes: meanwhile the buttons are disabled (a second press would read the
// same stored index) and, unless it is the Redoziv's reload, the label is hidden and the
// spinner runs.
class OLResultNavigationViewController : public QObject {
    Q_OBJECT
public:
    static inline const QString kLogComponent = QStringLiteral("OLResultNavigationViewController");
    static inline const QString kLoadAction = QStringLiteral("OLResultNavigationLoadAction");
    static inline const QString kPreviousAction = QStringLiteral("OLPreviousAction");
    static inline const QString kNextAction = QStringLiteral("OLNextAction");
    // How long a request waits for the add-in's echo before the label comes back as it was.
    static constexpr double kRequestTimeout = 10.0;

    // The session whose questions are paged and the proxy that asks and draws; by
    // default the application's shared ones. Main thread.
    explicit OLResultNavigationViewController(std::shared_ptr<OLPollingSession> session = {},
                                              std::shared_ptr<OLPowerPointProxyProtocol> proxy = {});
    ~OLResultNavigationViewController() override;

    // The view the Redoziv embeds; it asks for the page each time it is shown. The
    // controller deletes it unless the container it was put in did so first.
    QWidget *view() const { return m_view.data(); }
    OLButton *previousButton() const { return m_previousButton; }
    OLButton *nextButton() const { return m_nextButton; }
    QLabel *countLabel() const { return m_countLabel; }
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }

    // Main thread.
    void viewDidAppear();
    void buttonClicked(QObject *sender);
    bool requestOutstanding() const;

    // Any thread: the slide information echoed by the add-in, and the reload request.
    void notificationCallback(const OLNotification &notification);

    // "%d of %d" for the page index (from 0) and the page count.
    static QString countLabelText(qint64 index, qint64 pages);
    // Pages of `rows` at `perPage` a page (0 without rows).
    static qint64 pageCount(qint64 rows, qint64 perPage);

    // The step an echoed action takes from the stored index.
    struct Step {
        qint64 index = 0; // the index afterwards
        bool fill = false; // whether page `index` is drawn
    };
    static Step step(const QString &action, qint64 storedIndex, qint64 pages);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Sends the request; `showSpinner` hides the label and starts the spinner first.
    void sendRequest(const QString &action, bool showSpinner);
    void slideInfoReceived(const OLSlideInfo &info);
    // Main queue, asynchronously.
    void updateCountLabel(qint64 index, const std::shared_ptr<OLQuestion> &question);
    void clearCountLabel();
    // Main thread: label shown, spinner stopped, buttons enabled, unless a newer request waits.
    void showIdle();
    void requestTimedOut(quint64 generation);
    std::shared_ptr<OLPollingSession> session() const;
    std::shared_ptr<OLPowerPointProxyProtocol> proxy() const;

    std::shared_ptr<OLPollingSession> m_session;
    std::shared_ptr<OLPowerPointProxyProtocol> m_proxy;
    QPointer<QWidget> m_view;
    OLButton *m_previousButton = nullptr;
    OLButton *m_nextButton = nullptr;
    QLabel *m_countLabel = nullptr;
    OLSpinningIndicator *m_progressIndicator = nullptr;
    // Requests run one after the other off the main thread: each macro waits for its script.
    std::shared_ptr<OLQueue> m_requests;
    QPointer<OLResultNavigationViewController> m_self; // made on the main thread, copied from others
    // Shown inside its window at the last show or hide: a show of the window alone is no appearance.
    bool m_shownInWindow = false;

    // The outstanding request and the slide whose page the label shows, read on the
    // thread of the add-in's echo.
    mutable std::mutex m_lock;
    QString m_pendingAction; // empty: none outstanding
    quint64 m_pendingGeneration = 0;
    quint64 m_generation = 0;
    std::optional<QString> m_slideGuid; // none until an echo was answered

    std::vector<OLObserverGuard> m_observers;
};
