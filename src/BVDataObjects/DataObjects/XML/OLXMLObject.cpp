#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"

#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include <QLocale>

const QString kXMLTrueValue = QStringLiteral("True");
const QString kXMLFalseValue = QStringLiteral("False");

OLXMLObject::OLXMLObject(const OLXMLNodePtr &) {}

OLXMLObject::~OLXMLObject() = default;

OLXMLNodePtr OLXMLObject::nodeFromXmlData(const QByteArray &data)
{
    QString error;
    if (OLXMLNodePtr root = OLXMLNode::parseDocument(data, OLXMLLimits(), &error))
        return root;
    OLLogger::sharedLogger()->logMessage(QStringLiteral("XML refused: %1").arg(error), QStringLiteral("XML"), OLLogLevel::error);
    return OLXMLNode::element(QString());
}

OLXMLNodePtr OLXMLObject::nodeFromXmlString(const QString &text)
{
    // An unpaired surrogate has no UTF-8 form; a text longer than a document may be is
    // refused before it is converted.
    if (text.size() > OLXMLLimits().maxDocumentBytes || !text.isValidUtf16())
        return OLXMLNode::element(QString());
    return nodeFromXmlData(text.toUtf8());
}

std::shared_ptr<OLXMLObject> OLXMLObject::copy() const
{
    std::shared_ptr<OLXMLObject> object = makeEmpty();
    copyFields(*object);
    return object;
}

std::shared_ptr<OLXMLObject> OLXMLObject::makeEmpty() const { return std::make_shared<OLXMLObject>(); }

void OLXMLObject::copyFields(OLXMLObject &target) const { target.m_unknownElements = m_unknownElements; }

void OLXMLObject::storeUnknownElement(const OLXMLNodePtr &node, const QString &parentName)
{
    if (node)
        m_unknownElements[parentName].append(node);
}

void OLXMLObject::addUnknownElements(const OLXMLNodePtr &element) const
{
    if (!element || !element->hasName())
        return;
    const auto it = m_unknownElements.constFind(element->name());
    if (it == m_unknownElements.constEnd())
        return;
    // Each write gets its own copies, so nothing done to a written tree reaches the kept
    // nodes (or another write of this object or of its copies).
    for (const OLXMLNodePtr &node : it.value())
        element->appendChild(node->clone());
}

OLXMLNodePtr OLXMLObject::xmlRepresentation() const { return OLXMLNode::element(QString()); }

QString OLXMLObject::xmlString() const
{
    const OLXMLNodePtr element = xmlRepresentation();
    if (!element)
        return QString();
    return element->documentString();
}

QByteArray OLXMLObject::xmlData() const { return xmlString().toUtf8(); }

bool OLXMLObject::boolValue(const QString &text)
{
    if (text.size() != 4)
        return false;
    static const char16_t lower[] = u"true";
    for (int i = 0; i < 4; ++i) {
        char16_t c = text.at(i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + (u'a' - u'A'));
        if (c != lower[i])
            return false;
    }
    return true;
}

std::optional<qint64> OLXMLObject::integerValue(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate as a negative number so that the minimum value reads too.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == std::numeric_limits<qint64>::min())
            return std::nullopt;
        value = -value;
    }
    return value;
}

QString OLXMLObject::decimalString(double value, int precision)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, precision, false);
}

std::optional<double> OLXMLObject::decimalValue(const QString &text, int precision)
{
    const std::shared_ptr<OLNumberFormatters> formatter = OLNumberFormatters::sharedFormatter();
    if (std::optional<double> value = formatter->points(text, precision))
        return value;
    // A document written under a locale with "." as its separator (or by another program)
    // still reads under a decimal-comma locale: take "." as the decimal separator.
    const QString separator = formatter->pointLocale().decimalPoint();
    if (separator == QStringLiteral(".") || !text.contains(u'.') || text.contains(separator))
        return std::nullopt;
    QString localised = text;
    localised.replace(u'.', separator);
    return formatter->points(localised, precision);
}
