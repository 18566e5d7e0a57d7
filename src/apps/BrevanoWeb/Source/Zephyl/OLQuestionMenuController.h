#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class OLQuestion;
struct OLScreenCaptureStatus;
class QAction;
class QMenu;

class OLQuestionMenuControllerDelegate {
public:
    virtual ~OLQuestionMenuControllerDelegate() = default;
    virtual void openPollingForQuestion(const std::shared_ptr<OLQuestion> &question) = 0;
    virtual void addHotspotQuestion() = 0;
};

// The bar's question menu: the kind of the next generated question. Items are found by
// identity; each choice makes the question and hands it to the delegate. Main thread.
class OLQuestionMenuController : public QObject {
    Q_OBJECT
public:
    explicit OLQuestionMenuController(QObject *parent = nullptr);
    ~OLQuestionMenuController() override;

    QMenu *menu() const { return m_menu.get(); }

    QAction *multipleChoiceMenuItem(int answers) const; // 2 ... 10
    QAction *multipleResponseMenuItem(int answers) const; // 2 ... 10
    QAction *shortAnswerMenuItem() const { return m_shortAnswerMenuItem; }
    QAction *wordcloudMenuItem() const { return m_wordcloudMenuItem; }
    QAction *numericResponseMenuItem() const { return m_numericResponseMenuItem; }
    QAction *hotspotMenuItem() const { return m_hotspotMenuItem; }

    std::shared_ptr<OLQuestionMenuControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<OLQuestionMenuControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    void menuItemClicked(QAction *sender);
    // Without screen captures the hot-spot choice is disabled and says why.
    void setScreenCaptureStatus(const OLScreenCaptureStatus &status);

private:
    std::unique_ptr<QMenu> m_menu;
    QAction *m_multipleChoiceMenuItems[9] = {};
    QAction *m_multipleResponseMenuItems[9] = {};
    QAction *m_shortAnswerMenuItem = nullptr;
    QAction *m_wordcloudMenuItem = nullptr;
    QAction *m_numericResponseMenuItem = nullptr;
    QAction *m_hotspotMenuItem = nullptr;
    std::weak_ptr<OLQuestionMenuControllerDelegate> m_delegate;
};
