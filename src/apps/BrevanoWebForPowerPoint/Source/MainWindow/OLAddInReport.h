#pragma once

#include "platform/OLNotificationCenter.h"

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

#include <cstdio>
#include <vector>

// Without a display nobody sees the toolbar: this writes the program's state, one line
// each time it changes ("Brevano web for PowerPoint: ..."), on the standard output. Run
// unattended (BREVANO_UNATTENDED=1, as scripts/run does), a modal window, which nobody
// could answer, is written out too and ends the program with an error.
class OLAddInReport : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kUnattendedVariable = "BREVANO_UNATTENDED";

    explicit OLAddInReport(FILE *out = stdout, QObject *parent = nullptr);

    // The state now, as one line.
    static QString describe();

    void check();
    // A modal window came up: the program ends with an error.
    bool failed() const { return m_failed; }
    // The modal window that waits for an answer (not the progress window), or null.
    static QWidget *waitingModalWindow();
    // A window's title, texts and buttons, as one line.
    static QString describeWindow(const QWidget *window);

private:
    FILE *m_out;
    QTimer m_timer;
    QString m_last;
    bool m_endAtModalWindow;
    bool m_failed = false;
    std::vector<OLObserverGuard> m_observers;
};
