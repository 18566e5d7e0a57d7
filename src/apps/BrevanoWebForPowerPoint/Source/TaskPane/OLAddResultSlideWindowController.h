#pragma once

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCheckBox.h"
#include "BVUI/UI/Buttons/OLPopUpButton.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <QPointer>

#include <memory>

class OLMultipleChoiceQuestion;
class OLPowerPointProxyProtocol;
class QAbstractButton;

// The insert-result-slide dialog: the chart type of the new result slide and whether the
// polling slide stops showing results. Insert records the slide with the session first,
// then has PowerPoint insert it and draw its first chart.
class OLAddResultSlideWindowController : public OLModalWindowController {
public:
    explicit OLAddResultSlideWindowController(std::shared_ptr<OLPowerPointProxyProtocol> proxy = nullptr);

    std::shared_ptr<OLMultipleChoiceQuestion> question() const { return m_question; }
    void setQuestion(const std::shared_ptr<OLMultipleChoiceQuestion> &question) { m_question = question; }

    // Runs modally; returns once the dialog closed.
    void show();
    void buttonClicked(QAbstractButton *sender);

    OLPopUpButton *chartTypePopUpButton() const { return m_chartTypePopUpButton; }
    OLCheckBox *hideResultsCheckBox() const { return m_hideResultsCheckBox; }
    OLButton *cancelButton() const { return m_cancelButton; }
    OLButton *insertButton() const { return m_insertButton; }

    // Shows the window's state as show() sets it, without the modal run.
    void loadSettings();

private:
    void insert();

    std::shared_ptr<OLPowerPointProxyProtocol> m_proxy;
    QPointer<OLPopUpButton> m_chartTypePopUpButton;
    QPointer<OLCheckBox> m_hideResultsCheckBox;
    QPointer<OLButton> m_cancelButton;
    QPointer<OLButton> m_insertButton;
    std::shared_ptr<OLMultipleChoiceQuestion> m_question;
};
