/*
 * Edits a working copy of ten chart colours and a label colour, and passes that copy to a handler
 * on Apply. setDefinedColors fills both the wells and the copy; after that a well's change signal
 * updates the one matching entry. Entries left untouched keep their empty value although their
 * wells show white, so the wells themselves are not read back on Apply.
 */
#include "TaskPane/OLDefinedColorsWindowController.h"

#include "BVDataObjects/Extensions/OLView.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLColorWell.h"
#include "platform/OLLocalizedString.h"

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
    OLView::applyThemeBackground(window.get());
    return window;
}
} // namespace

OLDefinedColorsWindowController::OLDefinedColorsWindowController() : OLModalWindowController(makeWindow())
{
    QWidget *w = window();
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(new QLabel(OLLocalizedString("Chart colors", "defined colors chart colors label"), w));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    auto makeWell = [&](const QString &name, const QString &tip) {
        auto *well = new OLColorWell(w);
        well->setObjectName(name);
        well->setToolTip(tip);
        well->setAccessibleName(tip);
        // White is set before the signal is connected, so this first colour can't reach
        // colorChanged and count as a pick.
        well->setColor(Qt::white);
        QObject::connect(well, &OLColorWell::colorChanged, this, [this, well] { colorChanged(well); });
        return well;
    };
    for (int k = 0; k < kWellCount; ++k) {
        auto *well = makeWell(QStringLiteral("chartColor%1").arg(k + 1),
                              OLLocalizedString("Chart color %1", "defined colors well name").arg(k + 1));
        m_chartColors.append(well);
        // Five wells to a row: k = 7, named chartColor8, lands in row 1, column 2, counted from 0.
        grid->addWidget(well, k / 5, k % 5);
    }
    layout->addLayout(grid);
    auto *labelRow = new QHBoxLayout;
    labelRow->addWidget(new QLabel(OLLocalizedString("Label color", "defined colors label color label"), w));
    m_labelColor = makeWell(QStringLiteral("labelColor"), OLLocalizedString("Label color", "defined colors label color label"));
    labelRow->addWidget(m_labelColor);
    labelRow->addStretch();
    layout->addLayout(labelRow);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_closeButton = OLButton::themed(OLLocalizedString("Close", "close button"), w, true);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_applyButton = OLButton::themed(OLLocalizedString("Apply", "apply button"), w);
    m_applyButton->setObjectName(QStringLiteral("applyButton"));
    m_applyButton->setDefault(true);
    buttons->addWidget(m_closeButton);
    buttons->addWidget(m_applyButton);
    layout->addLayout(buttons);
    for (OLButton *button : {m_closeButton.data(), m_applyButton.data()})
        QObject::connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    windowDidLoad();
}

// Call this before the dialog is run, since it replaces the colours and the handler of the
// previous use. A list of fewer than ten entries leaves the chart wells as they are, because the
// loop reads ten. Entries beyond the tenth have no well and go back to the handler unchanged.
void OLDefinedColorsWindowController::setDefinedColors(const QList<std::optional<QColor>> &definedColors,
                                                       const std::optional<QColor> &definedLabelColor, ApplyHandler applyHandler)
{
    if (definedColors.size() >= kWellCount)
        for (int k = 0; k < kWellCount; ++k)
            m_chartColors[k]->setColor(definedColors[k].value_or(QColor(Qt::white)));
    m_labelColor->setColor(definedLabelColor.value_or(QColor(Qt::white)));
    // Stored after the wells are set: should setting a well report a change, the placeholder white
    // is overwritten here and an empty entry stays empty.
    m_definedColors = definedColors;
    m_definedLabelColor = definedLabelColor;
    m_applyHandler = std::move(applyHandler);
}

void OLDefinedColorsWindowController::colorChanged(OLColorWell *sender)
{
    if (!sender)
        return;
    // The label well is not in the chart list, so it is matched first and has its own value.
    if (sender == m_labelColor) {
        m_definedLabelColor = sender->color();
        return;
    }
    // indexOf gives -1 for a well that isn't one of the ten. The size check covers a list shorter
    // than the wells, also before setDefinedColors was called: with three entries, a pick in the
    // fourth well is dropped.
    const qsizetype k = m_chartColors.indexOf(sender);
    if (k >= 0 && m_definedColors.size() > k)
        m_definedColors[k] = sender->color();
}

void OLDefinedColorsWindowController::buttonClicked(QAbstractButton *sender)
{
    if (sender != m_closeButton && sender != m_applyButton)
        return;
    // Close skips the handler, so picks made since setDefinedColors don't reach the caller. Apply
    // passes both values once, before the window closes.
    if (sender == m_applyButton && m_applyHandler)
        m_applyHandler(m_definedColors, m_definedLabelColor);
    window()->close();
}
