#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

enum class OLLimitingFormatterType {
    none, // anything; only the length is limited
    integer, // decimal digits only
    numeric, // one decimal number in the user's locale, limited decimals
    serverSessionName, // none of the characters the hosted service refuses in a session name
};

// Limits, keystroke by keystroke, what may be typed into a text field: a length
// in user-perceived characters and a content rule. The field's value is its text.
// Attach it to a QLineEdit through OLLimitingValidator; a refused edit leaves
// the previous text in place. Used on the main thread by the field that owns it.
class OLLimitingFormatter {
public:
    OLLimitingFormatter(qint64 maxLength, OLLimitingFormatterType type);
    // A formatter placed on a field by an interface file, configured later by code.
    static std::shared_ptr<OLLimitingFormatter> fromCoder();

    qint64 maxLength() const { return m_maxLength; }
    void setMaxLength(qint64 maxLength) { m_maxLength = maxLength; }
    OLLimitingFormatterType formatterType() const { return m_formatterType; }
    void setFormatterType(OLLimitingFormatterType type) { m_formatterType = type; }
    // Digits allowed after the decimal separator for numeric; negative: no limit.
    qint64 decimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(qint64 places) { m_decimalPlaces = places; }
    // For numeric: a minus sign may be typed first (a value that may be below zero);
    // off, a number can only be made negative by pasting it whole.
    bool allowsNegative() const { return m_allowsNegative; }
    void setAllowsNegative(bool allows) { m_allowsNegative = allows; }

    // The text of a text value, else nothing.
    std::optional<QString> stringFor(const QVariant &object) const;
    // The value for a text is the text; always succeeds.
    bool getObjectValue(QVariant &object, const QString &string) const;
    // Whether the whole text after the change is acceptable; on acceptance
    // newEditingString (when given) is set to it, on refusal it is cleared.
    bool isPartialStringValid(const QString &partialString, std::optional<QString> *newEditingString = nullptr) const;

private:
    qint64 m_maxLength = 20;
    OLLimitingFormatterType m_formatterType = OLLimitingFormatterType::none;
    qint64 m_decimalPlaces = -1;
    bool m_allowsNegative = false;
};
