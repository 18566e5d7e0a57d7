#pragma once

#include "platform/OLNotificationCenter.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class OLConvertPresentationTaskPaneViewController;
class OLEmptyTaskPaneViewController;
class OLQuestionTaskPaneViewController;
class OLSelectedQuestions;
class QStackedWidget;

// The task pane: a window beside PowerPoint showing the question page for the selected
// question slides, or the empty page. It follows the add-in's selection reports, hides
// while a slide show runs and comes forward when PowerPoint becomes active. With no
// question selected in a presentation of the beta web add-in, it offers the conversion.
class OLTaskPaneWindowController : public QWidget {
public:
    explicit OLTaskPaneWindowController(QWidget *parent = nullptr);
    ~OLTaskPaneWindowController() override;

    std::shared_ptr<OLSelectedQuestions> selectedQuestions() const { return m_selectedQuestions; }
    OLQuestionTaskPaneViewController *questionPage() const { return m_questionPage; }
    OLConvertPresentationTaskPaneViewController *convertPage() const { return m_convertPage; }
    bool showsQuestionPage() const;
    bool showsConvertPage() const;
    bool slideShowRunning() const { return m_slideShowRunning; }

    // Builds the model on the push queue behind the edits queued before (the lookups take
    // the session's lock), then shows it on the main thread.
    void selectionReported(const QStringList &guids);

protected:
    void changeEvent(QEvent *event) override;

private:
    void notificationCallback(const OLNotification &notification);
    void showSelection(const std::shared_ptr<OLSelectedQuestions> &model);
    // The answer to the pane's presentation check: beta slides to convert, or none.
    void showPresentationCheck(bool hasBetaSlides);

    QStackedWidget *m_container = nullptr;
    OLEmptyTaskPaneViewController *m_emptyPage = nullptr;
    OLQuestionTaskPaneViewController *m_questionPage = nullptr;
    OLConvertPresentationTaskPaneViewController *m_convertPage = nullptr;
    std::shared_ptr<OLSelectedQuestions> m_selectedQuestions;
    bool m_slideShowRunning = false;
    std::vector<OLObserverGuard> m_observers;
};
