/*
 * Builds a white pane with one centred grey label, laid out to fill it, all set up in the
 * constructor.
 */
#include "Zephyl/OLNoResultsViewController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "platform/OLLocalizedString.h"

#include <QLabel>
#include <QVBoxLayout>

OLNoResultsViewController::OLNoResultsViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLNoResultsViewController"));
    // A plain QWidget does not paint the Window colour of its palette by itself when it is a
    // child; without this flag the parent's background would show through the white set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(OLLocalizedString("No results to show yet", "no results placeholder"), this);
    label->setObjectName(QStringLiteral("noResultsLabel"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(18);
    label->setFont(font);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, OLColor::customGray4());
    label->setPalette(labelPalette);
    layout->addWidget(label);
}
