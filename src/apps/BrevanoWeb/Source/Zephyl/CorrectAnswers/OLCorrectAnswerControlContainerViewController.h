/*
 * Declares the container for the correct-answer controls and the interface it reports to. Its user
 * sets a delegate, supplies the question and picks a show method; changes then come back through
 * the four report methods, each of which calls the delegate's method of the same name. The
 * container has the controls as descendant widgets and refers to them by QPointer, while the
 * delegate is held weakly and must be kept alive elsewhere.
 */
#pragma once

#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerControlsViewController.h"
#include "Zephyl/CorrectAnswers/OLKeywordCorrectAnswerControlsViewController.h"
#include "Zephyl/CorrectAnswers/OLNumericResponseCorrectAnswerControlsViewController.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLNumericResponseQuestion;
class OLShortAnswerQuestion;

// What the chart view hears from the correct-answer controls.
class OLCorrectAnswerControlsDelegate {
public:
    virtual ~OLCorrectAnswerControlsDelegate() = default;
    // Either argument can be empty, so an implementation has to check both before reading them.
    virtual void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &correctValues,
                                                     const std::optional<OLNumericScoringMethod> &scoringMethod) = 0;
    virtual void keywordsChanged(const QStringList &keywords) = 0;
    virtual void addHotspotClicked() = 0;
    virtual void clearHotspotsClicked() = 0;
};

// Shows the controls of the question kind being marked below the chart and passes
// their reports on to the chart view. Each kind of controls is made once and kept.
class OLCorrectAnswerControlContainerViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLCorrectAnswerControlContainerViewController(QWidget *parent = nullptr);
    ~OLCorrectAnswerControlContainerViewController() override;

    QWidget *containerView() const { return m_containerView; }
    std::weak_ptr<OLCorrectAnswerControlsDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLCorrectAnswerControlsDelegate> &d) { m_delegate = d; }
    // Null until showHotspotControls() has run for the first time; the two getters below depend on
    // their own show methods in the same way.
    OLHotspotCorrectAnswerControlsViewController *hotspotCorrectAnswerControlsViewController() const { return m_hotspot; }
    OLNumericResponseCorrectAnswerControlsViewController *numericResponseCorrectAnswerControlsViewController() const
    {
        return m_numeric;
    }
    OLKeywordCorrectAnswerControlsViewController *keywordCorrectAnswerControlsViewController() const { return m_keyword; }

    // Each of the three show methods replaces the set on display, so the last one called decides
    // what is seen.
    void showHotspotControls();
    void showNumericResponseControls();
    void showKeywordControls();
    // May be called before or after showNumericResponseControls(): an early question waits and is
    // used when the controls are made.
    void setNumericResponseQuestion(const std::shared_ptr<OLNumericResponseQuestion> &question);
    void setShortAnswerQuestion(const std::shared_ptr<OLShortAnswerQuestion> &question);
    void endEditing();

    // This and the three methods below are where the adapter delivers the controls' reports.
    // Calling one directly informs the delegate but leaves the controls as they are.
    void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &correctValues,
                                             const std::optional<OLNumericScoringMethod> &scoringMethod);
    void keywordsChanged(const QStringList &keywords);
    void addHotspotClicked();
    void clearHotspotsClicked();

private:
    // Defined in the source file, which keeps the three controls' delegate interfaces out of this
    // class's own bases.
    class Adapter;
    void display(QWidget *controls);

    QWidget *m_containerView = nullptr;
    // Weak, so the container does not keep its delegate alive.
    std::weak_ptr<OLCorrectAnswerControlsDelegate> m_delegate;
    // Stays set once made, whether the controls are visible or not; the same goes for the two
    // below.
    QPointer<OLHotspotCorrectAnswerControlsViewController> m_hotspot;
    QPointer<OLNumericResponseCorrectAnswerControlsViewController> m_numeric;
    QPointer<OLKeywordCorrectAnswerControlsViewController> m_keyword;
    // Holds a question only while the numeric controls do not exist and is reset when they are
    // made. m_shortAnswerQuestion does the same for the keyword controls.
    std::shared_ptr<OLNumericResponseQuestion> m_numericResponseQuestion;
    std::shared_ptr<OLShortAnswerQuestion> m_shortAnswerQuestion;
    // One adapter serves all three sets of controls, and this reference keeps it alive as long as
    // the container lives.
    std::shared_ptr<Adapter> m_adapter;
};
