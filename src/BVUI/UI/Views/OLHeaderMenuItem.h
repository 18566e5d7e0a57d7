#pragma once

#include <QAction>

// A menu item that only titles a section: it is disabled and stays so, whatever
// the menu description that made it says.
class OLHeaderMenuItem : public QAction {
    Q_OBJECT
public:
    explicit OLHeaderMenuItem(QObject *parent = nullptr);
    explicit OLHeaderMenuItem(const QString &title, QObject *parent = nullptr);

private:
    void keepDisabled();
};
