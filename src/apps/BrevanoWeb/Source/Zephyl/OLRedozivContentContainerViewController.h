#pragma once

#include "Zephyl/OLChartViewController.h"
#include "Zephyl/OLNoResultsViewController.h"
#include "Zephyl/OLZephylChartPane.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class OLPollingSession;
class OLQuestion;

// The bar's chart pane: the no-results placeholder, or the chart view once a question
// of a known kind is shown, kept for every later question until the placeholder
// comes back.
class OLRedozivContentContainerViewController : public QWidget, public OLZephylChartPane {
    Q_OBJECT
public:
    explicit OLRedozivContentContainerViewController(QWidget *parent = nullptr,
                                                     std::shared_ptr<OLPollingSession> session = nullptr);

    QWidget *contentView() const { return m_contentView; }
    OLChartViewController *chartViewController() const { return m_chartViewController; }
    OLNoResultsViewController *noResultsViewController() const { return m_noResultsViewController; }

    QWidget *paneWidget() override { return this; }
    void showChart(const std::shared_ptr<OLQuestion> &question) override;
    void showNoResultsView() override;

private:
    void display(QWidget *view);

    std::shared_ptr<OLPollingSession> m_session;
    QWidget *m_contentView = nullptr;
    QPointer<OLChartViewController> m_chartViewController;
    QPointer<OLNoResultsViewController> m_noResultsViewController;
};
