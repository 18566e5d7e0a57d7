/*
 * Edits the correct answer of a numeric question as a single value or as a range, and reports it
 * to the delegate. updateFromQuestion() fills the fields and notes the answer that stands. Leaving
 * a field, switching the segment or endEditing() leads to sendCorrectValues(), which reads the
 * selected segment and either passes a result to report() or, for unreadable range text, stops at
 * showRefusal(). A single value travels as a pair with equal ends. These paths share the standing
 * answer, so that the refusal note can name it.
 */
#include "Zephyl/CorrectAnswers/OLNumericResponseCorrectAnswerControlsViewController.h"

#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLLimitingFormatter.h"
#include "BVDataObjects/Utilities/OLLimitingValidator.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVUI/UI/Buttons/OLCustomSegmentedCell.h"
#include "BVUI/UI/Buttons/OLSegmentedControl.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr qint64 kNumericResponseValuePrecision = 16;

QString pointsText(double value)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, kNumericResponseValuePrecision, false);
}

// No result means that the text does not read as a number; callers must test for that before using
// it.
std::optional<double> parsed(const QString &text)
{
    return OLNumberFormatters::sharedFormatter()->points(text, kNumericResponseValuePrecision);
}

QLineEdit *makeField(QWidget *parent, const QString &name, QValidator *validator)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setValidator(validator);
    field->setMinimumWidth(120);
    return field;
}

} // namespace

OLNumericResponseCorrectAnswerControlsViewController::OLNumericResponseCorrectAnswerControlsViewController(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OLNumericResponseCorrectAnswerControlsViewController"));
    // One formatter for the three fields.
    auto formatter = std::make_shared<OLLimitingFormatter>(14, OLLimitingFormatterType::numeric);
    // One validator, owned by this widget, serves the three fields.
    auto *validator = new OLLimitingValidator(formatter, this);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_segmented = new OLSegmentedControl(this);
    m_segmented->setObjectName(QStringLiteral("valueRangeSegmentedControl"));
    m_segmented->cell().setSegmentCount(2);
    m_segmented->cell().setLabel(OLLocalizedString("Value", "numeric correct value segment"), 0);
    m_segmented->cell().setLabel(OLLocalizedString("Range", "numeric correct range segment"), 1);
    m_segmented->cell().setSelectedSegment(0);
    layout->addWidget(m_segmented);

    m_valueView = new QWidget(this);
    m_valueView->setObjectName(QStringLiteral("valueView"));
    auto *valueLayout = new QHBoxLayout(m_valueView);
    valueLayout->setContentsMargins(0, 0, 0, 0);
    valueLayout->addWidget(new QLabel(OLLocalizedString("Correct value:", "numeric correct value label"), m_valueView));
    m_valueTextField = makeField(m_valueView, QStringLiteral("valueTextField"), validator);
    valueLayout->addWidget(m_valueTextField);
    layout->addWidget(m_valueView);

    m_rangeView = new QWidget(this);
    m_rangeView->setObjectName(QStringLiteral("rangeView"));
    auto *rangeLayout = new QHBoxLayout(m_rangeView);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addWidget(new QLabel(OLLocalizedString("From:", "numeric correct range minimum label"), m_rangeView));
    m_minTextField = makeField(m_rangeView, QStringLiteral("minTextField"), validator);
    rangeLayout->addWidget(m_minTextField);
    rangeLayout->addWidget(new QLabel(OLLocalizedString("To:", "numeric correct range maximum label"), m_rangeView));
    m_maxTextField = makeField(m_rangeView, QStringLiteral("maxTextField"), validator);
    rangeLayout->addWidget(m_maxTextField);
    // Lies inside the range view, so it disappears with that view when the value segment is shown.
    m_refusalLabel = new QLabel(m_rangeView);
    m_refusalLabel->setObjectName(QStringLiteral("refusalLabel"));
    m_refusalLabel->hide();
    rangeLayout->addWidget(m_refusalLabel);
    layout->addWidget(m_rangeView);
    layout->addStretch(1);

    connect(m_segmented, &OLSegmentedControl::segmentSelected, this, [this](int s) { segmentedControlChanged(s); });
    // editingFinished comes when Return is pressed or the field loses focus, textEdited only on
    // changes by the user. Text set by updateFromQuestion() therefore does not pass for an edit.
    for (QLineEdit *field : {m_valueTextField, m_minTextField, m_maxTextField}) {
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
        connect(field, &QLineEdit::textEdited, this, [this, field] {
            markInvalid(field, false);
            m_refusalLabel->hide();
        });
    }
    // No question is set yet, so this selects the value segment and leaves no standing answer.
    updateFromQuestion();
}

void OLNumericResponseCorrectAnswerControlsViewController::showSegment(int segment)
{
    m_valueView->setVisible(segment == 0);
    m_rangeView->setVisible(segment == 1);
}

// Takes the scoring method, the standing answer, the fields and the segment from the question.
// Without a question or a method the value segment is selected and no answer stands.
void OLNumericResponseCorrectAnswerControlsViewController::updateFromQuestion()
{
    const auto method = m_question ? m_question->numericScoringMethod() : std::nullopt;
    m_standingMethod = method;
    m_standingValues.reset();
    if (method == OLNumericScoringMethod::range)
        m_standingValues = OLPXCorrectValue(m_question->minValue(), m_question->maxValue());
    else if (method == OLNumericScoringMethod::value)
        m_standingValues = OLPXCorrectValue(m_question->correctValue(), m_question->correctValue());
    m_refusalLabel->hide();
    if (method == OLNumericScoringMethod::range) {
        m_segmented->cell().setSelectedSegment(1);
        m_minTextField->setText(pointsText(m_question->minValue()));
        m_maxTextField->setText(pointsText(m_question->maxValue()));
        showSegment(1);
    } else if (method == OLNumericScoringMethod::value) {
        m_segmented->cell().setSelectedSegment(0);
        m_valueTextField->setText(pointsText(m_question->correctValue()));
        showSegment(0);
    } else {
        m_segmented->cell().setSelectedSegment(0);
        showSegment(0);
    }
    m_segmented->update();
}

// Switching reports at once from the fields of the new segment. Going to Range while From or To is
// empty thus reports no answer, which replaces the one that stood.
void OLNumericResponseCorrectAnswerControlsViewController::segmentedControlChanged(int segment)
{
    if (segment != 0 && segment != 1)
        return;
    m_segmented->cell().setSelectedSegment(segment);
    m_segmented->update();
    showSegment(segment);
    sendCorrectValues();
}

void OLNumericResponseCorrectAnswerControlsViewController::controlTextDidEndEditing(QObject *field)
{
    if (field == m_valueTextField || field == m_minTextField || field == m_maxTextField)
        sendCorrectValues();
}

// Unmarking sets an empty style sheet, which gives the field its usual border back.
void OLNumericResponseCorrectAnswerControlsViewController::markInvalid(QLineEdit *field, bool invalid)
{
    field->setProperty("invalid", invalid);
    field->setStyleSheet(invalid ? QStringLiteral("QLineEdit { border: 1px solid %1; }").arg(OLColor::errorBorder().name())
                                 : QString());
}

// Reads the fields of the selected segment alone; text in the other segment is ignored. An empty
// value field, or a range with one end missing, leaves both optionals empty and is reported as no
// correct answer.
void OLNumericResponseCorrectAnswerControlsViewController::sendCorrectValues()
{
    std::optional<OLPXCorrectValue> values;
    std::optional<OLNumericScoringMethod> method;
    const int segment = m_segmented->cell().selectedSegment();
    if (segment == 0) {
        const QString text = m_valueTextField->text();
        if (!text.isEmpty())
            if (const auto number = parsed(text)) {
                values = OLPXCorrectValue(*number, *number);
                method = OLNumericScoringMethod::value;
            }
    } else if (segment == 1) {
        const QString minText = m_minTextField->text();
        const QString maxText = m_maxTextField->text();
        if (!minText.isEmpty() && !maxText.isEmpty()) {
            const auto a = parsed(minText);
            const auto b = parsed(maxText);
            // Both fields are marked before the test below, so two bad entries show together and a
            // corrected one loses its mark.
            markInvalid(m_minTextField, !a);
            markInvalid(m_maxTextField, !b);
            // Text that is no number is refused rather than stored as 0.
            if (!a || !b) {
                showRefusal();
                return;
            }
            // The ends may be typed in either order: From 9 and To 5 gives 5 to 9. Equal ends, 5
            // and 5, become the single value 5.
            values = OLPXCorrectValue(std::min(*a, *b), std::max(*a, *b));
            method = *a == *b ? OLNumericScoringMethod::value : OLNumericScoringMethod::range;
        }
    } else {
        return;
    }
    report(values, method);
}

// The standing answer is replaced before the delegate hears of it, and also when no delegate is
// left, so a later refusal names the last result worked out here.
void OLNumericResponseCorrectAnswerControlsViewController::report(const std::optional<OLPXCorrectValue> &values,
                                                                  const std::optional<OLNumericScoringMethod> &method)
{
    m_standingValues = values;
    m_standingMethod = method;
    m_refusalLabel->hide();
    if (auto delegate = m_delegate.lock())
        delegate->numericResponseCorrectAnswerChanged(values, method);
}

void OLNumericResponseCorrectAnswerControlsViewController::showRefusal()
{
    // The refused text changes nothing: say what stands instead, so nothing is sent unseen.
    QString note;
    // A single value is stored with equal ends, so its note needs the minimum alone.
    if (!m_standingValues || !m_standingMethod)
        note = OLLocalizedString("Not a number: no correct answer is set.", "numeric correct range refused, none stands");
    else if (*m_standingMethod == OLNumericScoringMethod::range)
        note = OLLocalizedString("Not a number: the correct range stays %1 to %2.",
                                 "numeric correct range refused, parameters are the range that stands")
                   .arg(pointsText(m_standingValues->min), pointsText(m_standingValues->max));
    else
        note = OLLocalizedString("Not a number: the correct value stays %1.",
                                 "numeric correct range refused, parameter is the value that stands")
                   .arg(pointsText(m_standingValues->min));
    m_refusalLabel->setText(note);
    m_refusalLabel->show();
}

void OLNumericResponseCorrectAnswerControlsViewController::endEditing()
{
    // A field typed into but not yet left reports now, before anything is sent.
    bool modified = false;
    // isModified() tells user edits from text set by code, which resets it. The flags are taken
    // and cleared before the focus moves, so a second call without new typing does not send again.
    for (QLineEdit *field : {m_valueTextField, m_minTextField, m_maxTextField}) {
        modified = modified || field->isModified();
        field->setModified(false);
    }
    // Clearing the focus can make the field emit editingFinished, which reports through
    // controlTextDidEndEditing().
    if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // A field whose text the validator does not accept may emit nothing on losing the focus. This
    // call covers that case and may otherwise repeat a report with the same values.
    if (modified)
        sendCorrectValues();
}

void OLNumericResponseCorrectAnswerControlsViewController::hideEvent(QHideEvent *event)
{
    endEditing();
    QWidget::hideEvent(event);
}
