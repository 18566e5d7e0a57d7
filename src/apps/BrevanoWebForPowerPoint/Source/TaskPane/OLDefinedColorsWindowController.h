#pragma once

#include "BVUI/UI/Windows/OLModalWindowController.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QPushButton>

#include <functional>
#include <optional>

// The defined-colours dialog: ten chart colours and the label colour of the selected
// questions. A colour the questions differ on comes in as none, shows white, and goes
// back as none unless the presenter picks one.
class OLDefinedColorsWindowController : public OLModalWindowController {
public:
    using ApplyHandler = std::function<void(const QList<std::optional<QColor>> &, const std::optional<QColor> &)>;
    static constexpr int kWellCount = 10;
    // The well index of the label colour.
    static constexpr int kLabelWell = kWellCount;

    OLDefinedColorsWindowController();

    void setDefinedColors(const QList<std::optional<QColor>> &definedColors, const std::optional<QColor> &definedLabelColor,
                          ApplyHandler applyHandler);
    // A well took a colour (the presenter picked one): wells 0 to 9, then the label well.
    void colorChanged(int well, const QColor &color);
    void buttonClicked(QPushButton *sender);

    QColor wellColor(int well) const { return m_wellColors.value(well); }
    QPushButton *closeButton() const { return m_closeButton; }
    QPushButton *applyButton() const { return m_applyButton; }

private:
    void showWell(int well, const QColor &color);

    QList<QPointer<QPushButton>> m_wells;
    QList<QColor> m_wellColors;
    QPointer<QPushButton> m_closeButton;
    QPointer<QPushButton> m_applyButton;
    QList<std::optional<QColor>> m_definedColors;
    std::optional<QColor> m_definedLabelColor;
    ApplyHandler m_applyHandler;
};
