#pragma once

#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"
#include "BVWebService/WebServices/OLServerCourse.h"
#include "platform/OLNotificationCenter.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class OLSpinningIndicator;
class QPushButton;
class QSpacerItem;

inline const QString kMobileResponseConnectionCancelled = QStringLiteral("OLNotificationMobileResponseConnectionCancelled");
inline const QString kMobileResponseSessionCreated = QStringLiteral("OLNotificationMobileResponseSessionCreated");

// The first pane of the session window: the course (or a new course's name) and the
// session ID (random or reserved) of the session to start; marks the default course
// and the default reserved ID, removes or reserves IDs, and starts the session.
class OLMobileResponsesCourseSelectionViewController : public OLPaneViewController {
    Q_OBJECT
public:
    // Tags of the session pop-up's items.
    static constexpr int kRandomSessionTag = 1001;
    static constexpr int kReservedSessionTag = 1;

    explicit OLMobileResponsesCourseSelectionViewController(QWidget *parent = nullptr);
    ~OLMobileResponsesCourseSelectionViewController() override;

    QComboBox *coursePopUpButton() const { return m_coursePopUpButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QPushButton *startButton() const { return m_startButton; }
    OLSpinningIndicator *progressIndicator() const { return m_progressIndicator; }
    QCheckBox *defaultCourseCheckBox() const { return m_defaultCourseCheckBox; }
    QLineEdit *courseNameTextField() const { return m_courseNameTextField; }
    qreal courseNameHeightConstraint() const { return m_courseNameHeight; }
    qreal courseNameTopConstraint() const { return m_courseNameTop; }
    QComboBox *sessionPopUpButton() const { return m_sessionPopUpButton; }
    QCheckBox *defaultSessionIdCheckBox() const { return m_defaultSessionIdCheckBox; }
    QPushButton *reserveSessionIdButton() const { return m_reserveSessionIdButton; }
    QPushButton *removeSessionIdButton() const { return m_removeSessionIdButton; }
    QString currentDefaultCourse() const { return m_currentDefaultCourse; }
    QString currentDefaultSessionId() const { return m_currentDefaultSessionId; }
    qreal originalCourseNameHeight() const { return m_originalCourseNameHeight; }
    qreal originalCourseNameTop() const { return m_originalCourseNameTop; }
    // True while the progress indicator spins.
    bool isBusy() const { return m_busy; }
    // The course an item of the course pop-up carries, if any.
    std::optional<OLServerCourse> courseOfItem(int index) const;
    // The reserve window while it is open, else null.
    QWidget *reserveWindow() const { return m_reserveWindow; }

    virtual void notificationCallback(const OLNotification &notification);
    virtual void buttonClicked(QObject *sender);
    virtual void popUpChanged(QObject *sender);
    virtual void checkboxChanged(QObject *sender);
    virtual void controlTextDidChange(QObject *sender);
    virtual void loadCoursesAndSessions(const QString &withDefaultSessionId);
    virtual void loadReservedSessions(const QString &withDefaultSessionId);
    virtual void updateCourseNameVisibility(bool visible);
    virtual void updateControlState(bool enable);
    virtual void updateDefaultCourseCheckBox();
    virtual void connectToMobileResponses();
    virtual void createMobileResponseSession(const std::optional<OLServerCourse> &withCourse, const QString &courseToCreate,
                                             const QString &sessionId);

protected:
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    void startSession(std::optional<OLServerCourse> course, const QString &sessionId, const QString &defaultCourse);
    void showAlertAndEnable(const QString &message);
    void setCourseNameConstraints(qreal height, qreal top);
    void openReserveWindow();

    QComboBox *m_coursePopUpButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_startButton = nullptr;
    OLSpinningIndicator *m_progressIndicator = nullptr;
    bool m_loadingLists = false; // the course or reserved-ID list is still on its way
    QCheckBox *m_defaultCourseCheckBox = nullptr;
    QLineEdit *m_courseNameTextField = nullptr;
    QSpacerItem *m_courseNameTopSpacer = nullptr; // owned by the layout
    QComboBox *m_sessionPopUpButton = nullptr;
    QCheckBox *m_defaultSessionIdCheckBox = nullptr;
    QPushButton *m_reserveSessionIdButton = nullptr;
    QPushButton *m_removeSessionIdButton = nullptr;
    QString m_currentDefaultCourse;
    QString m_currentDefaultSessionId;
    qreal m_originalCourseNameHeight = 0;
    qreal m_originalCourseNameTop = 0;
    qreal m_courseNameHeight = 0;
    qreal m_courseNameTop = 0;
    bool m_busy = false;
    QList<OLServerCourse> m_courses; // the courses of the pop-up's items, by item data
    QPointer<QWidget> m_reserveWindow;
    OLObserverGuard m_observer;
};
