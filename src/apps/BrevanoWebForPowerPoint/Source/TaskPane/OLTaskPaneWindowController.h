#pragma once

#include "platform/OLNotificationCenter.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class OLEmptyTaskPaneViewController;
class OLQuestionTaskPaneViewController;
class OLSelectedQuestions;
class QStackedWidget;

// The task pane: a window beside PowerPoint showing the question page for the selected
// question slides, or the empty page. It follows the add-in's selection reports, hides
// while a slide show runs and comes forward when PowerPoint becomes active.
class OLTaskPaneWindowController : public QWidget {
public:
    explicit OLTaskPaneWindowController(QWidget *parent = nullptr);
    ~OLTaskPaneWindowController() override;

    std::shared_ptr<OLSelectedQuestions> selectedQuestions() const { return m_selectedQuestions; }
    OLQuestionTaskPaneViewController *questionPage() const { return m_questionPage; }
    bool showsQuestionPage() const;
    bool slideShowRunning() const { return m_slideShowRunning; }

    // Builds the model on the calling thread (the lookups take the session's lock), then
    // shows it on the main thread.
    void selectionReported(const QStringList &guids);

protected:
    void changeEvent(QEvent *event) override;

private:
    void notificationCallback(const OLNotification &notification);
    void showSelection(const std::shared_ptr<OLSelectedQuestions> &model);

    QStackedWidget *m_container = nullptr;
    OLEmptyTaskPaneViewController *m_emptyPage = nullptr;
    OLQuestionTaskPaneViewController *m_questionPage = nullptr;
    std::shared_ptr<OLSelectedQuestions> m_selectedQuestions;
    bool m_slideShowRunning = false;
    std::vector<OLObserverGuard> m_observers;
};
