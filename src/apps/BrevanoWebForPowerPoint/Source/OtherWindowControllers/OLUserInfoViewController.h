#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// The popover of the toolbar's user button: who is signed in, and a link to the
// profile page on the instructor site.
class OLUserInfoViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLUserInfoViewController(QWidget *parent = nullptr);

    QLabel *nameLabel() const { return m_nameLabel; }
    QLabel *emailLabel() const { return m_emailLabel; }
    QLabel *roleLabel() const { return m_roleLabel; }
    QLabel *organizationLabel() const { return m_organizationLabel; }
    QLabel *seatsLabel() const { return m_seatsLabel; }
    QPushButton *viewProfileButton() const { return m_viewProfileButton; }

    void viewWillAppear();
    void buttonClicked(QObject *sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *m_nameLabel;
    QLabel *m_emailLabel;
    QLabel *m_roleLabel;
    QLabel *m_organizationLabel;
    QLabel *m_seatsLabel;
    QPushButton *m_viewProfileButton;
};
