#pragma once

#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLColorWell.h"
#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <QColor>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QAbstractButton;

// The defined-colours dialog: ten chart colours and the label colour of the selected
// questions. A colour the questions differ on comes in as none, shows white, and goes
// back as none unless the presenter picks one.
class OLDefinedColorsWindowController : public OLModalWindowController {
public:
    using ApplyHandler = std::function<void(const QList<std::optional<QColor>> &, const std::optional<QColor> &)>;
    static constexpr int kWellCount = 10;

    OLDefinedColorsWindowController();

    void setDefinedColors(const QList<std::optional<QColor>> &definedColors, const std::optional<QColor> &definedLabelColor,
                          ApplyHandler applyHandler);
    // A well took a colour from the presenter.
    void colorChanged(OLColorWell *sender);
    void buttonClicked(QAbstractButton *sender);

    // chartColor1 … chartColor10 are wells 0 to 9.
    OLColorWell *chartColor(int index) const { return m_chartColors.value(index); }
    OLColorWell *labelColor() const { return m_labelColor; }
    OLButton *closeButton() const { return m_closeButton; }
    OLButton *applyButton() const { return m_applyButton; }

private:
    QList<QPointer<OLColorWell>> m_chartColors;
    QPointer<OLColorWell> m_labelColor;
    QPointer<OLButton> m_closeButton;
    QPointer<OLButton> m_applyButton;
    QList<std::optional<QColor>> m_definedColors;
    std::optional<QColor> m_definedLabelColor;
    ApplyHandler m_applyHandler;
};
