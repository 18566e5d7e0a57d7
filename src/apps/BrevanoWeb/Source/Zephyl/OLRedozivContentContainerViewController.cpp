/*
 * Keeps one view at a time in the chart pane, either the placeholder or the chart. Loading the
 * program registers a factory through which OLZephylViewController obtains the pane. Both show
 * methods set the two view pointers and pass a new view to display(), which retires the previous
 * one; an existing chart is updated in place instead.
 */
#include "Zephyl/OLRedozivContentContainerViewController.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLNoResultsViewController.h"
#include "Zephyl/OLZephylViewController.h"

#include <QVBoxLayout>

namespace {

// The chart pane belongs to the bar's storyboard scenes.
const bool kRegistered = [] {
    // Runs during static initialization. Panes made this way get no session, so m_session is null
    // in them.
    OLZephylViewController::setChartPaneFactory(
        [](QWidget *parent) -> OLZephylChartPane * { return new OLRedozivContentContainerViewController(parent); });
    return true;
}();

} // namespace

OLRedozivContentContainerViewController::OLRedozivContentContainerViewController(QWidget *parent,
                                                                                 std::shared_ptr<OLPollingSession> session)
    : QWidget(parent), m_session(std::move(session))
{
    (void)kRegistered;
    setObjectName(QStringLiteral("OLRedozivContentContainerViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_contentView = new QWidget(this);
    m_contentView->setObjectName(QStringLiteral("contentView"));
    auto *inner = new QVBoxLayout(m_contentView);
    inner->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentView);
    showNoResultsView();
}

void OLRedozivContentContainerViewController::display(QWidget *view)
{
    // The layout is a child of the content view as well; the cast skips it. deleteLater() leaves
    // the child list unchanged during this loop and lets a view finish a signal it may be
    // handling.
    for (QObject *child : m_contentView->children())
        if (auto *widget = qobject_cast<QWidget *>(child); widget && widget != view) {
            widget->hide();
            widget->deleteLater();
        }
    if (m_contentView->layout()->indexOf(view) < 0)
        m_contentView->layout()->addWidget(view);
    view->show();
}

void OLRedozivContentContainerViewController::showChart(const std::shared_ptr<OLQuestion> &question)
{
    if (!question)
        return;
    // An unknown kind empties an existing chart but keeps it in place; without a chart the
    // placeholder stays.
    if (question->type() == OLQuestionType::unknown) {
        if (m_chartViewController)
            m_chartViewController->clearChart();
        return;
    }
    if (m_chartViewController) {
        m_chartViewController->setChartQuestion(question);
        // A new question ends editing without sending.
        m_chartViewController->setEditModeFlag(false);
        m_chartViewController->correctAnswersButton()->setChecked(false);
        m_chartViewController->displayChart();
        return;
    }
    auto *chart = new OLChartViewController(m_contentView, m_session);
    chart->setChartQuestion(question);
    chart->setEditModeFlag(false);
    m_chartViewController = chart;
    // The placeholder lives on until its deferred deletion, so the pointer is cleared here for
    // noResultsViewController() to return null at once.
    m_noResultsViewController = nullptr;
    display(chart);
    chart->displayChart();
}

void OLRedozivContentContainerViewController::showNoResultsView()
{
    // Forgetting the chart makes the next showChart() build a new one instead of reusing a view
    // that is about to be deleted.
    m_chartViewController = nullptr;
    auto *placeholder = new OLNoResultsViewController(m_contentView);
    m_noResultsViewController = placeholder;
    display(placeholder);
}
