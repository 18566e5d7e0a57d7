#pragma once

#include "platform/OLNotificationCenter.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdio>
#include <vector>

// Without a display nobody sees the toolbar: this writes the program's state, one line
// each time it changes ("Brevano web for PowerPoint: ..."), on the standard output.
class OLAddInReport : public QObject {
    Q_OBJECT
public:
    explicit OLAddInReport(FILE *out = stdout, QObject *parent = nullptr);

    // The state now, as one line.
    static QString describe();

    void check();

private:
    FILE *m_out;
    QTimer m_timer;
    QString m_last;
    std::vector<OLObserverGuard> m_observers;
};
