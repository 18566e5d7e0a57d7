/*
 * Builds the insert-result-slide dialog and turns a press of Insert into one job on the push
 * queue. A question has to be set before the dialog runs, because without one Insert just closes
 * the window. The button handler reads the widgets on the main thread, files a record with the
 * selected-questions source and copies the question. The queued job then works from those copies
 * and goes back to the main thread for the settings and the live question. The dialog can
 * therefore be closed while the slide is still being made.
 */
#include "TaskPane/OLAddResultSlideWindowController.h"

#include "DataObjects/Polling/OLResultSlideData.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "TaskPane/OLSelectedQuestionsSource.h"

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLQueue.h"

#include "BVDataObjects/Extensions/OLView.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLCheckBox.h"
#include "BVUI/UI/Buttons/OLPopUpButton.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("addResultSlideWindow"));
    window->setWindowTitle(OLLocalizedString("Add Result Slide", "add result slide window title"));
    OLView::applyThemeBackground(window.get());
    return window;
}

// Maps the tags given to the pop-up's items in the constructor: 1 is doughnut, 2 is pie, and 0 or
// an unknown tag falls back to vertical bars. The two places must change together, or an item
// would draw another item's chart.
OLResultsChartType chartTypeForTag(int tag)
{
    switch (tag) {
    case 1:
        return OLResultsChartType::doughnut;
    case 2:
        return OLResultsChartType::pie;
    default:
        return OLResultsChartType::vertical;
    }
}

} // namespace

OLAddResultSlideWindowController::OLAddResultSlideWindowController(std::shared_ptr<OLPowerPointProxyProtocol> proxy)
    : OLModalWindowController(makeWindow()), m_proxy(proxy ? std::move(proxy) : OLPowerPointProxy::sharedProxy())
{
    QWidget *w = window();
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    auto *form = new QFormLayout;
    m_chartTypePopUpButton = new OLPopUpButton(w);
    m_chartTypePopUpButton->setObjectName(QStringLiteral("chartTypePopUpButton"));
    m_chartTypePopUpButton->addItem(OLLocalizedString("Vertical bars"), 0);
    m_chartTypePopUpButton->addItem(OLLocalizedString("Doughnut"), 1);
    m_chartTypePopUpButton->addItem(OLLocalizedString("Pie"), 2);
    form->addRow(OLLocalizedString("Chart type"), m_chartTypePopUpButton);
    layout->addLayout(form);
    m_hideResultsCheckBox = new OLCheckBox(OLLocalizedString("Hide results on the polling slide"), w);
    m_hideResultsCheckBox->setObjectName(QStringLiteral("hideResultsCheckBox"));
    layout->addWidget(m_hideResultsCheckBox);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelButton = OLButton::themed(OLLocalizedString("Cancel", "cancel button"), w, true);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_insertButton = OLButton::themed(OLLocalizedString("Insert", "insert result slide button"), w);
    m_insertButton->setObjectName(QStringLiteral("insertButton"));
    m_insertButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_insertButton);
    layout->addLayout(buttons);
    // The handler captures the button by value because the loop variable is gone by the time of a
    // click. Both buttons share buttonClicked, which tells them apart by pointer.
    for (OLButton *button : {m_cancelButton.data(), m_insertButton.data()})
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    windowDidLoad();
}

void OLAddResultSlideWindowController::loadSettings()
{
    auto settings = OLSettingsController::sharedInstance()->softwareSettings();
    // Without software settings the box starts checked, so hiding the results is the default.
    m_hideResultsCheckBox->setChecked(!settings || settings->resultSlideHidePollingSlideResults());
}

void OLAddResultSlideWindowController::show()
{
    if (!window())
        return;
    loadSettings();
    runModal();
}

void OLAddResultSlideWindowController::buttonClicked(QAbstractButton *sender)
{
    if (sender != m_cancelButton && sender != m_insertButton)
        return;
    // Both buttons close the window; Insert first queues its work. insert() does not wait for
    // PowerPoint, so the close follows at once.
    if (sender == m_insertButton && m_question)
        insert();
    window()->close();
}

void OLAddResultSlideWindowController::insert()
{
    OLResultSlideData record;
    record.guid = m_question->guid();
    // No selected item counts as tag 0, which gives vertical bars.
    record.chartType = chartTypeForTag(m_chartTypePopUpButton->selectedTag().value_or(0));
    // Recorded before PowerPoint hears of it, so the add-in's report finds it filed.
    OLSelectedQuestionsSource::sharedSource()->addResultSlide(record);

    // The box is read now, since the job runs later, when the dialog may be closed or showing
    // another choice.
    const bool hide = m_hideResultsCheckBox->checkState() == Qt::Checked;
    auto proxy = m_proxy;
    std::shared_ptr<OLQuestion> question = m_question;
    // The job draws from this copy, so later edits to the live question don't change what is
    // inserted. The live question is captured as well, because hiding its results has to change
    // the object the session works with.
    std::shared_ptr<OLQuestion> snapshot = question->copy();
    // The slide and its first chart come first; only then is the choice saved and the
    // polling slide's results hidden. One push, so a drain or refresh never falls between.
    OLQuestionPushQueue::sharedQueue()->enqueue([proxy, question, snapshot, record, hide] {
        proxy->insertResultSlide(snapshot);
        proxy->updateResultSlideChart(snapshot, record, nullptr);
        // Stays null unless results are to be hidden; it carries the changed copy out of the
        // main-thread block to the last step. Capturing by reference is possible there because
        // syncOnMain returns after the block has run.
        std::shared_ptr<OLQuestion> hidden;
        // The settings and the engine's question belong to the main thread.
        OLQueue::syncOnMain([&] {
            auto controller = OLSettingsController::sharedInstance();
            auto settings = controller->softwareSettings();
            // Saves to the server when the choice differs from the stored one. With true stored
            // and the box checked nothing is sent; unchecking it stores false and saves once.
            if (settings && settings->resultSlideHidePollingSlideResults() != hide) {
                settings->setResultSlideHidePollingSlideResults(hide);
                controller->saveToServer();
            }
            // A cleared box leaves the question as it is: it does not turn hidden results back on.
            // The copy is taken after both setters, so the polling slide is redrawn with the
            // hidden state.
            if (hide) {
                question->setShowResults(OLShowResultsType::hide);
                question->setShowResultsValue(false);
                hidden = question->copy();
            }
        });
        if (hidden)
            proxy->updateQuestionData(hidden);
    });
}
