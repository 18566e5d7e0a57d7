/*
 * Takes a chart's colours from the question defaults, copies them, and converts the bar and label
 * colours to and from the tag text. The defaults are read once, at construction, so installing
 * others later does not touch existing objects.
 */
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"
#include "BVDataObjects/Extensions/OLColor.h"

OLChartColors::OLChartColors()
{
    const std::shared_ptr<OLQuestionDefaultsProtocol> defaults = OLQuestionDefaults::sharedDefaults();
    m_colorType = defaults->chartColorType();
    m_definedColors = defaults->definedColors();
    m_definedLabelColor = defaults->definedLabelColor();
}

OLChartColors::~OLChartColors() = default;

std::shared_ptr<OLChartColors> OLChartColors::makeEmpty() const { return std::make_shared<OLChartColors>(); }

// Fills in the fields of this class alone; a subclass with fields of its own has to copy those in
// its override.
std::shared_ptr<OLChartColors> OLChartColors::copy() const
{
    std::shared_ptr<OLChartColors> colors = makeEmpty();
    colors->m_colorType = m_colorType;
    colors->m_definedColors = m_definedColors;
    colors->m_definedLabelColor = m_definedLabelColor;
    return colors;
}

QString OLChartColors::definedColorTagString() const
{
    QString tag;
    for (const QColor &color : m_definedColors) {
        if (!tag.isEmpty())
            tag.append(u',');
        tag.append(QString::number(OLColor::intValue(color)));
    }
    // Without bar colours the tag is the label colour alone, with no leading comma.
    if (!tag.isEmpty())
        tag.append(u',');
    tag.append(QString::number(OLColor::intValue(m_definedLabelColor)));
    return tag;
}

void OLChartColors::setDefinedColorsFromTag(const QString &tag)
{
    if (tag.isEmpty())
        return;
    // From here on the old bar colours are gone, even if no part can be read; the label colour
    // stays until a part replaces it.
    m_definedColors.clear();
    // Empty parts are dropped before positions are counted: in "5,,7" the 7 has position 1, in
    // "5,x,7" position 2, and both give two bar colours.
    const QStringList parts = tag.split(u',', Qt::SkipEmptyParts);
    for (qsizetype position = 0; position < parts.size(); ++position) {
        // A part that does not read still uses up its position.
        const std::optional<qint64> value = OLXMLObject::integerValue(parts.at(position));
        if (!value)
            continue;
        const QColor color = OLColor::colorFromIntValue(*value);
        if (position < kMaxDefinedColors)
            m_definedColors.append(color);
        else
            m_definedLabelColor = color;
    }
}
