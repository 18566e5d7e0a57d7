#include "BVMobileResponses/MobileResponses/OLPaneViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"

#include <QPalette>
#include <QShowEvent>
#include <QTimer>

OLPaneViewController::OLPaneViewController(QWidget *parent) : QWidget(parent) {}

void OLPaneViewController::loadViewIfNeeded()
{
    if (m_loaded)
        return;
    m_loaded = true;
    viewDidLoad();
}

void OLPaneViewController::viewDidLoad() {}
void OLPaneViewController::viewWillAppear() {}
void OLPaneViewController::viewDidAppear() {}

void OLPaneViewController::applyPaneBackground()
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(palette);
}

void OLPaneViewController::makeSecondaryButton(QAbstractButton *button)
{
    if (auto *themed = qobject_cast<OLButton *>(button))
        if (auto cell = std::dynamic_pointer_cast<OLThemeButtonCell>(themed->cell())) {
            cell->setDrawsBackground(false);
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
    button->setMinimumSize(80, 28);
    return button;
}

void OLPaneViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A window manager's own show (restoring a minimised window) is no new appearance.
    if (event->spontaneous())
        return;
    loadViewIfNeeded();
    viewWillAppear();
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            viewDidAppear();
    });
}
