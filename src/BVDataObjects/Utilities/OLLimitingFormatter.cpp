/*
 * Decides whether the text a field would hold after an edit may stand, and passes values between
 * text and QVariant unchanged. isPartialStringValid carries the rules: empty text is accepted
 * first, then the length is checked for each type, then the content rule of the current type. It
 * keeps no state between calls, so a changed setting takes effect at the next edit.
 */
#include "BVDataObjects/Utilities/OLLimitingFormatter.h"

#include "BVDataObjects/Extensions/OLString.h"

#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

// User-perceived characters (grapheme clusters).
qint64 characterCount(QStringView text)
{
    // Plain ASCII, the usual input, is counted directly, without copying the text or running the
    // boundary finder.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.size();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.toString());
    qint64 count = 0;
    // The finder starts at position 0, so each step to a next boundary closes one cluster: an "e"
    // followed by a combining accent counts as one.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

bool isRefusedInSessionName(QChar c)
{
    switch (c.unicode()) {
    case u'/':
    case u'\u201C':
    case u'*':
    case u'<':
    case u'>':
    case u'+':
    case u'=':
    case u'|':
    case u',':
    case u'%':
    case u'\u201D':
    case u':':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'\\':
    case u'(':
    case u')':
    case u'\u2018':
    case u';':
    case u'@':
    case u'\'':
    case u'&':
    case u'$':
    case u'"':
        return true;
    default:
        return false;
    }
}

} // namespace

OLLimitingFormatter::OLLimitingFormatter(qint64 maxLength, OLLimitingFormatterType type)
    : m_maxLength(maxLength), m_formatterType(type)
{}

std::shared_ptr<OLLimitingFormatter> OLLimitingFormatter::fromCoder()
{
    return std::make_shared<OLLimitingFormatter>(20, OLLimitingFormatterType::none);
}

std::optional<QString> OLLimitingFormatter::stringFor(const QVariant &object) const
{
    // Other types are refused although QVariant could convert many of them, so a number does not
    // turn into text unnoticed.
    if (object.typeId() != QMetaType::QString)
        return std::nullopt;
    return object.toString();
}

bool OLLimitingFormatter::getObjectValue(QVariant &object, const QString &string) const
{
    object = string;
    return true;
}

bool OLLimitingFormatter::isPartialStringValid(const QString &partialString, std::optional<QString> *newEditingString) const
{
    // Sets the out parameter and the return value together, so the two agree on each path out of
    // the function.
    auto answer = [&](bool valid) {
        if (newEditingString) {
            if (valid)
                *newEditingString = partialString;
            else
                newEditingString->reset();
        }
        return valid;
    };

    // The user can always clear the field.
    if (partialString.isEmpty())
        return answer(true);
    // Since empty text was accepted above, a field can be cleared even with a limit of 0.
    if (characterCount(partialString) > m_maxLength)
        return answer(false);

    switch (m_formatterType) {
    case OLLimitingFormatterType::none:
        return answer(true);
    case OLLimitingFormatterType::integer:
        return answer(OLString::isPositiveInteger(partialString));
    case OLLimitingFormatterType::numeric: {
        const QLocale locale; // the user's locale at each edit
        const QString separator = locale.decimalPoint();
        if (m_allowsNegative) {
            // The sign comes before any digit: "-" and "-." are on the way to a number.
            for (const QString &minus : {QStringLiteral("-"), locale.negativeSign()})
                if (!minus.isEmpty() && (partialString == minus || partialString == minus + separator))
                    return answer(true);
        }
        // The check for a lone sign has to come before this one, as such text holds no digit yet.
        if (!OLString::isNumeric(partialString, locale))
            return answer(false);
        // An empty separator would be found at position 0 and make the whole text count as
        // decimals.
        if (m_decimalPlaces >= 0 && !separator.isEmpty()) {
            const qsizetype at = partialString.indexOf(separator);
            // With two places allowed, "1.25" passes, while "1.255" leaves "255" after the
            // separator and is refused.
            if (at >= 0 && characterCount(QStringView(partialString).sliced(at + separator.size())) > m_decimalPlaces)
                return answer(false);
        }
        return answer(true);
    }
    case OLLimitingFormatterType::serverSessionName:
        return answer(std::none_of(partialString.cbegin(), partialString.cend(), isRefusedInSessionName));
    }
    // Reached only when the type holds none of the listed values; such a formatter refuses
    // non-empty text.
    return answer(false);
}
