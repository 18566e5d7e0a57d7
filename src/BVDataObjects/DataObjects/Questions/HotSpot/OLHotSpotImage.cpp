/*
 * Keeps the path and size of a question's image, moves them to and from XML, and fetches the
 * file's bytes through a validator. Both fetching methods refuse an empty path before the
 * validator is asked; one returns converted bytes, the other the bytes of an accepted file. Sizes
 * are doubles in memory but whole numbers in the XML, so a fraction is lost on writing.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"

#include "BVDataObjects/DataObjects/OLPlainNumber.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"

#include <cmath>
#include <limits>

namespace {

// The integer part toward zero; a damaged size (not finite, beyond 64 bits) is written
// as the nearest value that still reads back as a number.
QString sizeText(double value)
{
    // Tested first because NaN fails both comparisons below and would reach the integer cast,
    // whose result is then undefined.
    if (std::isnan(value))
        return QStringLiteral("0");
    constexpr double limit = 9223372036854774784.0; // the largest double below 2^63
    if (value >= limit)
        return QString::number(qint64(limit));
    // The bounds are symmetric, so negating the limit cannot overflow.
    if (value <= -limit)
        return QString::number(-qint64(limit));
    // The value now fits 64 bits: 640.9 gives "640" and -3.7 gives "-3".
    return QString::number(qint64(std::trunc(value)));
}

} // namespace

OLHotSpotImage::OLHotSpotImage(const OLXMLNodePtr &node)
{
    if (!node || !node->isElement() || !node->nameIs(QStringLiteral("image")))
        return;
    for (const OLXMLAttribute &attribute : node->attributes()) {
        // Attribute names match in any letter case, so "Width" works too. A missing attribute
        // leaves its side at 0.
        if (attribute.name.compare(QLatin1String("width"), Qt::CaseInsensitive) == 0)
            m_size.setWidth(OLPlainNumber::parseLeading(attribute.value));
        else if (attribute.name.compare(QLatin1String("height"), Qt::CaseInsensitive) == 0)
            m_size.setHeight(OLPlainNumber::parseLeading(attribute.value));
    }
    m_path = node->text();
}

OLHotSpotImage::~OLHotSpotImage() = default;

std::optional<QByteArray> OLHotSpotImage::validatedImageData(OLImageValidator &validator) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    const OLImageValidationData result = validator.validateImageFileData(m_path);
    // Both conditions are needed: a result with another status gives nothing even if it carries
    // data.
    if (result.status != OLImageValidationStatus::converted || !result.updatedImageData)
        return std::nullopt;
    return result.updatedImageData;
}

std::optional<QByteArray> OLHotSpotImage::validatedImageData() const
{
    // The validator lives for this one call; callers that have one pass it to the other overload.
    OLImageValidator validator;
    return validatedImageData(validator);
}

std::optional<QByteArray> OLHotSpotImage::validatedFileData(OLImageValidator &validator) const
{
    if (m_path.isEmpty())
        return std::nullopt;
    return validator.acceptedImageFileData(m_path);
}

std::optional<QByteArray> OLHotSpotImage::validatedFileData() const
{
    OLImageValidator validator;
    return validatedFileData(validator);
}

OLXMLNodePtr OLHotSpotImage::xmlRepresentation() const
{
    // The path is the element's text, where the constructor looks for it.
    OLXMLNodePtr element = OLXMLNode::element(QStringLiteral("image"), m_path);
    element->setAttribute(QStringLiteral("width"), sizeText(m_size.width()));
    element->setAttribute(QStringLiteral("height"), sizeText(m_size.height()));
    return element;
}

std::shared_ptr<OLXMLObject> OLHotSpotImage::makeEmpty() const { return std::make_shared<OLHotSpotImage>(); }

void OLHotSpotImage::copyFields(OLXMLObject &target) const
{
    OLXMLObject::copyFields(target);
    auto &copy = static_cast<OLHotSpotImage &>(target);
    copy.m_path = m_path;
    copy.m_size = m_size;
}
