#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>

class OLDashboardViewController;

// Without a display nobody sees the dashboard: this writes what it shows, one line
// each time that changes ("Dashboard: ..."), on the standard output.
class OLDashboardReport : public QObject {
    Q_OBJECT
public:
    explicit OLDashboardReport(FILE *out = stdout, QObject *parent = nullptr);

    // What the dashboard shows now, as one line; "" while there is no dashboard.
    static QString describe(const OLDashboardViewController *dashboard);

    void check();

private:
    FILE *m_out;
    QTimer m_timer;
    QString m_last;
};
