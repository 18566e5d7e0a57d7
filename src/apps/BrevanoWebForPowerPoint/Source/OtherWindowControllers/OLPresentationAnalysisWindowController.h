#pragma once

#include "BVUI/UI/Buttons/OLButton.h"

#include <QLabel>
#include <QObject>
#include <QTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTextCharFormat>

#include <functional>
#include <memory>

class QAbstractButton;
class QAbstractScrollArea;

// The presentation-analysis window: what the presentation holds that cannot be polled,
// the high-importance messages under one header and the low-importance ones under
// another. Shown without a modal run; its button closes it. Main thread only.
class OLPresentationAnalysisWindowController : public QObject {
    Q_OBJECT
public:
    static inline const QString kWindowName = QStringLiteral("PresentationAnalysisWindow");

    // Makes the window and fills its text; with both lists empty the label and the
    // list are hidden and the window is 100 points high.
    OLPresentationAnalysisWindowController(const QStringList &lowImportanceWarningMessages,
                                           const QStringList &highImportanceWarningMessages);
    ~OLPresentationAnalysisWindowController() override;

    QWidget *window() const { return m_window.get(); }
    OLButton *cancelButton() const { return m_cancelButton; }
    QLabel *unsupportedItemLabel() const { return m_unsupportedItemLabel; }
    QAbstractScrollArea *unsupportedItemScrollView() const;
    QTextEdit *warningTextView() const { return m_warningTextView; }
    std::function<void()> completionHandler() const { return m_completionHandler; }

    // Keeps the completion, centres the window on the screen and shows it.
    void show(std::function<void()> completion);
    // Brings the application and this window to the front.
    void activateApplication();
    // Closes the window, then calls the completion.
    void buttonClicked(QAbstractButton *sender);
    void close();

private:
    void loadWindow();
    void appendText(const QStringList &low, const QStringList &high);
    static QTextCharFormat generateHeaderAttributes();
    static QTextCharFormat generateTextAttributes();

    std::unique_ptr<QWidget> m_window;
    QPointer<OLButton> m_cancelButton;
    QPointer<QLabel> m_unsupportedItemLabel;
    QPointer<QTextEdit> m_warningTextView;
    std::function<void()> m_completionHandler;
};
