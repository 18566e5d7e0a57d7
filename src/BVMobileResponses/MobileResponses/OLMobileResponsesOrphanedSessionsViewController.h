#pragma once

#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXActiveSession.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

#include <QCheckBox>
class OLSpinningIndicator;
class QPushButton;
class QTableWidget;

// The sheet that lists the presenter's orphaned sessions and reclaims one of them.
class OLMobileResponsesOrphanedSessionsViewController : public OLPaneViewController {
    Q_OBJECT
public:
    static inline const QString kSessionIdColumn = QStringLiteral("sessionIDColumn");
    static inline const QString kExpirationTimeColumn = QStringLiteral("expirationTimeColumn");

    explicit OLMobileResponsesOrphanedSessionsViewController(QWidget *parent = nullptr);

    QTableWidget *sessionTableView() const { return m_sessionTableView; }
    QPushButton *reclaimButton() const { return m_reclaimButton; }
    QPushButton *ignoreButton() const { return m_ignoreButton; }
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }
    QCheckBox *enableClickersCheckBox() const { return m_enableClickersCheckBox; }
    QList<OLPXActiveSession> orphanedSessions() const { return m_orphanedSessions; }
    // Refills the table when the view is loaded.
    void setOrphanedSessions(const QList<OLPXActiveSession> &sessions);
    bool isBusy() const { return m_busy; }

    virtual void buttonClicked(QObject *sender);
    virtual int numberOfRows() const;
    // The text of a cell; nothing for a column without text (or an orphaned session
    // without a clean-up time in the expiration column).
    virtual std::optional<QString> tableViewTextFor(const QString &column, int row) const;
    virtual void tableViewSelectionDidChange();

protected:
    void viewDidLoad() override;

private:
    void reloadTable();
    void refreshUI(bool shouldDisable);
    void endSheet();

    QTableWidget *m_sessionTableView = nullptr;
    QPushButton *m_reclaimButton = nullptr;
    QPushButton *m_ignoreButton = nullptr;
    OLSpinningIndicator *m_progressIndicator = nullptr;
    QPointer<QCheckBox> m_enableClickersCheckBox;
    QList<OLPXActiveSession> m_orphanedSessions;
    bool m_busy = false;
};
