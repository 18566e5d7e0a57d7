#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <cstdio>

class OLDashboardViewController;
class OLMarketingViewController;

// Without a display nobody sees the dashboard: this writes what it shows, one line
// each time that changes ("Dashboard: ..."), on the standard output; and, the moment the
// web view has shown a page, "Page shown: built-in" or "Page shown: <address>".
class OLDashboardReport : public QObject {
    Q_OBJECT
public:
    explicit OLDashboardReport(FILE *out = stdout, QObject *parent = nullptr);

    // What the dashboard shows now, as one line; "" while there is no dashboard.
    static QString describe(const OLDashboardViewController *dashboard);

    void check();

private:
    void watchPage(OLMarketingViewController *page);

    FILE *m_out;
    QPointer<OLMarketingViewController> m_watchedPage;
    QTimer m_timer;
    QString m_last;
};
