/*
 * Reads a slide shape's place and size from the add-in's text, each number through
 * OLPlainNumber::parse(), and leaves a field at its header default when its part cannot be read.
 */
#include "BVDataObjects/DataObjects/Shapes/OLShapePosition.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"

#include <QStringList>

OLShapePosition::OLShapePosition(const QString &powerPointString)
{
    // The add-in separates its numbers with "|!!|"; empty parts count as positions.
    const QStringList parts = powerPointString.split(QStringLiteral("|!!|"), Qt::KeepEmptyParts);
    const auto number = [](const QString &part) { return OLPlainNumber::parse(part); };
    // Fewer than four parts leave all fields at their defaults, even readable ones; parts after
    // the fourth are ignored.
    if (parts.size() < 4)
        return;
    if (const auto value = number(parts.at(0)))
        m_left = *value;
    if (const auto value = number(parts.at(1)))
        m_top = *value;
    // Width and height count only as a pair: if the height cannot be read, the size stays 0 by 0,
    // though left and top are kept.
    const auto width = number(parts.at(2));
    const auto height = number(parts.at(3));
    if (width && height)
        m_size = QSizeF(*width, *height);
}

std::shared_ptr<OLShapePosition> OLShapePosition::withPowerPointString(const QString &powerPointString)
{
    return std::make_shared<OLShapePosition>(powerPointString);
}

std::shared_ptr<OLShapePosition> OLShapePosition::copy() const { return std::make_shared<OLShapePosition>(*this); }

bool OLShapePosition::equals(const OLShapePosition &other) const
{
    // QSizeF's own == is fuzzy; the comparison here is exact.
    return m_size.width() == other.m_size.width() && m_size.height() == other.m_size.height() && m_top == other.m_top
           && m_left == other.m_left;
}
