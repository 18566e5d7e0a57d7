#pragma once

#include <QUrl>
#include <QWidget>

class QPushButton;
class QTextBrowser;

// The notice shown when no usable PowerPoint was found: whom to contact, with the
// support address as a mail link. A window of its own; OK closes it.
class OLPowerPointDisabledViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLPowerPointDisabledViewController(QWidget *parent = nullptr);

    QTextBrowser *textView() const { return m_textView; }
    QPushButton *okButton() const { return m_okButton; }

    void buttonClicked(QObject *sender);
    // Opens a link of the text in the user's program for it; true when it was handed on.
    bool textViewClickedOnLink(const QUrl &link);
    // The support address as a mail link (HTML); "" when no link can be made.
    static QString supportEmailLink();
    // The mail link's address.
    static QUrl supportEmailUrl();

private:
    void viewDidLoad();

    QTextBrowser *m_textView = nullptr;
    QPushButton *m_okButton = nullptr;
};
