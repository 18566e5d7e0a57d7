#pragma once

#include <QWidget>

class QLabel;

// A plain About window: the application's version, its interface language and the
// stored region. It stands in for the add-in application's About page, which the About
// menu item shows once that page is built.
class OLAboutWindow : public QWidget {
    Q_OBJECT
public:
    explicit OLAboutWindow(QWidget *parent = nullptr);

    QLabel *versionLabel() const { return m_versionLabel; }
    QLabel *languageLabel() const { return m_languageLabel; }
    QLabel *regionLabel() const { return m_regionLabel; }

private:
    QLabel *m_versionLabel = nullptr;
    QLabel *m_languageLabel = nullptr;
    QLabel *m_regionLabel = nullptr;
};
