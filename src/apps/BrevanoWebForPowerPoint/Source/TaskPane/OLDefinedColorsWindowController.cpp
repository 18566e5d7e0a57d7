#include "TaskPane/OLDefinedColorsWindowController.h"

#include "platform/OLLocalizedString.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("definedColorsWindow"));
    window->setWindowTitle(OLLocalizedString("Defined Colors", "defined colors window title"));
    return window;
}
} // namespace

OLDefinedColorsWindowController::OLDefinedColorsWindowController() : OLModalWindowController(makeWindow())
{
    QWidget *w = window();
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    layout->addWidget(new QLabel(OLLocalizedString("Chart colors"), w));
    for (int well = 0; well <= kWellCount; ++well) {
        auto *button = new QPushButton(w);
        button->setObjectName(well == kLabelWell ? QStringLiteral("labelColor") : QStringLiteral("chartColor%1").arg(well + 1));
        button->setFixedSize(36, 24);
        button->setToolTip(well == kLabelWell ? OLLocalizedString("Label color") : QString::number(well + 1));
        QObject::connect(button, &QPushButton::clicked, this, [this, well] {
            const QColor picked = QColorDialog::getColor(m_wellColors.value(well), window());
            if (picked.isValid())
                colorChanged(well, picked);
        });
        m_wells.append(button);
        m_wellColors.append(QColor(Qt::white));
        showWell(well, Qt::white);
        if (well < kWellCount)
            grid->addWidget(button, well / 5, well % 5);
    }
    layout->addLayout(grid);
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(new QLabel(OLLocalizedString("Label color"), w));
    labelRow->addWidget(m_wells[kLabelWell]);
    labelRow->addStretch();
    layout->addLayout(labelRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_closeButton = new QPushButton(OLLocalizedString("Close"), w);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_applyButton = new QPushButton(OLLocalizedString("Apply"), w);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setDefault(true);
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_applyButton);
    layout->addLayout(buttons);
    QObject::connect(m_closeButton, &QPushButton::clicked, this, [this] { buttonClicked(m_closeButton); });
    QObject::connect(m_applyButton, &QPushButton::clicked, this, [this] { buttonClicked(m_applyButton); });
    windowDidLoad();
}

void OLDefinedColorsWindowController::showWell(int well, const QColor &color)
{
    m_wellColors[well] = color;
    m_wells[well]->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #8a8a8a; border-radius: 3px; }")
                                     .arg(color.name(QColor::HexRgb)));
}

void OLDefinedColorsWindowController::setDefinedColors(const QList<std::optional<QColor>> &definedColors,
                                                       const std::optional<QColor> &definedLabelColor, ApplyHandler applyHandler)
{
    if (definedColors.size() >= kWellCount)
        for (int k = 0; k < kWellCount; ++k)
            showWell(k, definedColors[k].value_or(QColor(Qt::white)));
    showWell(kLabelWell, definedLabelColor.value_or(QColor(Qt::white)));
    m_definedColors = definedColors;
    m_definedLabelColor = definedLabelColor;
    m_applyHandler = std::move(applyHandler);
}

void OLDefinedColorsWindowController::colorChanged(int well, const QColor &color)
{
    if (well == kLabelWell) {
        showWell(well, color);
        m_definedLabelColor = color;
    } else if (well >= 0 && well < kWellCount) {
        showWell(well, color);
        if (m_definedColors.size() > well)
            m_definedColors[well] = color;
    }
}

void OLDefinedColorsWindowController::buttonClicked(QPushButton *sender)
{
    if (sender != m_closeButton && sender != m_applyButton)
        return;
    if (sender == m_applyButton && m_applyHandler)
        m_applyHandler(m_definedColors, m_definedLabelColor);
    window()->close();
}
