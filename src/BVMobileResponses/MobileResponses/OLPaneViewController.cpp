/*
 * Gives panes a load-once and appear-many life cycle on top of QWidget, plus helpers for their
 * common look. A show event from the program loads the view if needed, calls viewWillAppear() at
 * once and viewDidAppear() from the event loop. An owner may call loadViewIfNeeded() earlier, and
 * the later show then skips loading. Subclasses override the empty steps and build their widgets
 * with the helpers.
 */
#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <QPalette>
#include <QShowEvent>
#include <QTimer>

OLPaneViewController::OLPaneViewController(QWidget *parent) : QWidget(parent) {}

void OLPaneViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    // Set before the call, so that a viewDidLoad() that leads back here does not load a second
    // time.
    m_loaded = true;
    viewDidLoad();
}

void OLPaneViewController::viewDidLoad() {}
void OLPaneViewController::viewWillAppear() {}
void OLPaneViewController::viewDidAppear() {}

void OLPaneViewController::applyPaneBackground()
{
    // A child widget does not paint its palette's Window colour by itself; without this flag the
    // colour set below would not show.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(palette);
}

// Acts on an OLButton whose cell is an OLThemeButtonCell; another kind of button or cell is left
// as it is.
void OLPaneViewController::makeSecondaryButton(QAbstractButton *button)
{
    if (auto *themed = qobject_cast<OLButton *>(button))
        if (auto cell = std::dynamic_pointer_cast<OLThemeButtonCell>(themed->cell())) {
            cell->setDrawsBackground(false);
            // Changing the cell does not go through the widget, so the repaint is requested here.
            themed->update();
        }
}

OLButton *OLPaneViewController::makeButton(const QString &title, QWidget *parent)
{
    auto cell = std::make_shared<OLThemeButtonCell>();
    auto *button = new OLButton(cell, parent);
    // The cell draws the title in its own font; the size hint follows that font.
    button->setFont(cell->titleFont());
    button->setText(title);
    // This is a lower bound: a short title still gets a button of 80 by 28, and a longer one can
    // make it wider.
    button->setMinimumSize(80, 28);
    return button;
}

QLabel *OLPaneViewController::makeTitleLabel(const QString &title, QWidget *parent)
{
    auto *label = new QLabel(title, parent);
    QFont font = label->font();
    font.setBold(true);
    // The heading scales with the widget's font: a 10 point font gives a 13 point title.
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

OLPaneViewController::TextEntryPane OLPaneViewController::buildTextEntryPane(const QString &title, const QString &prompt,
                                                                             const QString &fieldName, int fieldMinimumWidth,
                                                                             const QString &actionTitle,
                                                                             const QString &actionName)
{
    // Every text-entry pane looks alike: the panes' background, Cancel as the text action.
    applyPaneBackground();
    // A widget takes one layout, so a pane calls this method once and must not have set a layout
    // before.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(8);
    auto *titleLabel = makeTitleLabel(title, this);
    layout->addWidget(titleLabel);
    layout->addWidget(new QLabel(prompt, this));
    // The struct just points at the widgets; they are children of this pane and are deleted with
    // it.
    TextEntryPane pane;
    pane.field = new QLineEdit(this);
    pane.field->setObjectName(fieldName);
    pane.field->setMinimumWidth(fieldMinimumWidth);
    layout->addWidget(pane.field);
    layout->addSpacing(12);
    auto *buttons = new QHBoxLayout();
    // The stretch takes the spare width, which keeps both buttons together at the trailing edge.
    buttons->addStretch(1);
    pane.cancelButton = makeButton(QString(), this);
    pane.cancelButton->setText(OLLocalizedString("Cancel", "cancel button"));
    pane.cancelButton->setObjectName(QStringLiteral("cancelButton"));
    makeSecondaryButton(pane.cancelButton);
    buttons->addWidget(pane.cancelButton);
    pane.actionButton = makeButton(QString(), this);
    pane.actionButton->setText(actionTitle);
    pane.actionButton->setObjectName(actionName);
    pane.actionButton->setDefault(true);
    buttons->addWidget(pane.actionButton);
    layout->addLayout(buttons);
    return pane;
}

void OLPaneViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window manager's own show (restoring a minimised window) is no new appearance.
    if (event->spontaneous())
        return;
    // Loading comes before the appearance steps, so viewWillAppear() can rely on what
    // viewDidLoad() built.
    loadViewIfNeeded();
    viewWillAppear();
    // Deferred until control returns to the event loop. Having this as the timer's context drops
    // the call if the pane is destroyed first, and the visibility test drops it if the pane was
    // hidden meanwhile.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            viewDidAppear();
    });
}
