/*
 * Declares the editor for the correct value or range of a numeric question and the delegate that
 * receives its results. An owner sets the delegate and the question, then calls
 * updateFromQuestion() to fill the fields. Edits come back through the delegate as a pair of
 * values and a scoring method, or as two empty optionals when no correct answer is set.
 * endEditing() has to run before the last result is relied on, so that text still being typed is
 * taken in.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLNumericScoringMethod.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXCorrectValue.h"

#include <QWidget>

#include <memory>
#include <optional>

class OLNumericResponseQuestion;
class OLSegmentedControl;
class QLabel;
class QLineEdit;

class OLNumericResponseCorrectAnswerControlsDelegate {
public:
    virtual ~OLNumericResponseCorrectAnswerControlsDelegate() = default;
    // A single value comes with min equal to max, 7 as 7 and 7; for a range min is the smaller
    // end.
    virtual void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &correctValues,
                                                     const std::optional<OLNumericScoringMethod> &scoringMethod) = 0;
};

// The correct value or range of a numeric question. A range whose text does not
// read as a number is refused: nothing is reported, the field is marked and a note
// beside the fields says which answer stands (what editing ends up sending).
class OLNumericResponseCorrectAnswerControlsViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLNumericResponseCorrectAnswerControlsViewController(QWidget *parent = nullptr);

    OLSegmentedControl *valueRangeSegmentedControl() const { return m_segmented; }
    QWidget *valueView() const { return m_valueView; }
    QWidget *rangeView() const { return m_rangeView; }
    QLineEdit *valueTextField() const { return m_valueTextField; }
    QLineEdit *minTextField() const { return m_minTextField; }
    QLineEdit *maxTextField() const { return m_maxTextField; }
    QLabel *refusalLabel() const { return m_refusalLabel; }
    std::weak_ptr<OLNumericResponseCorrectAnswerControlsDelegate> delegate() const { return m_delegate; }
    // Held weakly: the owner keeps the delegate alive, and reports are dropped once it is gone.
    void setDelegate(const std::weak_ptr<OLNumericResponseCorrectAnswerControlsDelegate> &d) { m_delegate = d; }
    std::shared_ptr<OLNumericResponseQuestion> numericResponseQuestion() const { return m_question; }
    // Stores the question alone; the fields and the standing answer follow at the next
    // updateFromQuestion().
    void setNumericResponseQuestion(const std::shared_ptr<OLNumericResponseQuestion> &q) { m_question = q; }

    void segmentedControlChanged(int segment);
    void controlTextDidEndEditing(QObject *field);
    void updateFromQuestion();
    void endEditing();
    void sendCorrectValues();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    void showSegment(int segment);
    void markInvalid(QLineEdit *field, bool invalid);
    void report(const std::optional<OLPXCorrectValue> &values, const std::optional<OLNumericScoringMethod> &method);
    void showRefusal();

    OLSegmentedControl *m_segmented = nullptr;
    QWidget *m_valueView = nullptr;
    QWidget *m_rangeView = nullptr;
    QLineEdit *m_valueTextField = nullptr;
    QLineEdit *m_minTextField = nullptr;
    QLineEdit *m_maxTextField = nullptr;
    std::weak_ptr<OLNumericResponseCorrectAnswerControlsDelegate> m_delegate;
    QLabel *m_refusalLabel = nullptr;
    std::shared_ptr<OLNumericResponseQuestion> m_question;
    // The answer that stands: the question's, then the last one reported.
    std::optional<OLPXCorrectValue> m_standingValues;
    // Empty together with the values above when no correct answer stands.
    std::optional<OLNumericScoringMethod> m_standingMethod;
};
