#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

// The colour mode of a question's results chart with the user's bar and label colours,
// and their one-line tag form exchanged with the PowerPoint add-in: the packed ARGB
// integers of the bar colours and then of the label colour, joined by ",".
class OLChartColors {
public:
    // The three fields from the installed question defaults.
    OLChartColors();
    OLChartColors(const OLChartColors &) = delete;
    OLChartColors &operator=(const OLChartColors &) = delete;
    virtual ~OLChartColors();

    OLChartColorType colorType() const { return m_colorType; }
    void setColorType(OLChartColorType type) { m_colorType = type; }
    const QList<QColor> &definedColors() const { return m_definedColors; }
    QList<QColor> &definedColors() { return m_definedColors; }
    void setDefinedColors(const QList<QColor> &colors) { m_definedColors = colors; }
    const QColor &definedLabelColor() const { return m_definedLabelColor; }
    void setDefinedLabelColor(const QColor &color) { m_definedLabelColor = color; }

    // A new object of the receiver's class with the same mode and colours.
    virtual std::shared_ptr<OLChartColors> copy() const;

    QString definedColorTagString() const;
    // Replaces the defined colours from a tag: positions 0 to 9 become the bar colours,
    // a parsable part at position 10 or later the label colour. An empty tag changes
    // nothing; the mode never changes.
    void setDefinedColorsFromTag(const QString &tag);

    static constexpr int kMaxDefinedColors = 10;

protected:
    virtual std::shared_ptr<OLChartColors> makeEmpty() const;

private:
    OLChartColorType m_colorType = OLChartColorType::scheme;
    QList<QColor> m_definedColors;
    QColor m_definedLabelColor;
};
