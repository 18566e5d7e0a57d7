#pragma once

#include <functional>
#include <memory>

class OLQuestion;
class QWidget;

// The slot for the bar's chart pane (the content container of the chart view): the bar
// embeds what the installed factory makes and drives it through these calls. Without a
// factory the bar has no container and its chart button only toggles the empty pane.
class OLZephylChartPane {
public:
    virtual ~OLZephylChartPane() = default;
    // The pane's view; the bar parents it into its chart area.
    virtual QWidget *paneWidget() = 0;
    // Draws the question's chart (live or final). Main thread.
    virtual void showChart(const std::shared_ptr<OLQuestion> &question) = 0;
    // Forgets the chart view and shows the no-results view. Main thread.
    virtual void showNoResultsView() = 0;
};

// Makes the pane for a new bar; the pane is owned by its widget's parent (the bar).
using OLZephylChartPaneFactory = std::function<OLZephylChartPane *(QWidget *parent)>;
