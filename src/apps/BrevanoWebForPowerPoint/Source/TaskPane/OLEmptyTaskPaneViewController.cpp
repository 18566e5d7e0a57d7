/*
 * Shows a single wrapped hint to select a polling slide; it has no state and handles no input.
 */
#include "TaskPane/OLEmptyTaskPaneViewController.h"

#include "BVDataObjects/Extensions/OLView.h"
#include "platform/OLLocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

OLEmptyTaskPaneViewController::OLEmptyTaskPaneViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("emptyTaskPane"));
    OLView::applyThemeBackground(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *label = new QLabel(OLLocalizedString("Select a polling slide to see its settings.", "empty task pane text"), this);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    // Equal stretches above and below keep the hint vertically centred at whatever height the pane
    // has.
    layout->addStretch();
    layout->addWidget(label);
    layout->addStretch();
}
