/*
 * Maps the formatter's verdict to a validator state: text is either Acceptable or Invalid, without
 * Intermediate, and a null formatter accepts any text.
 */
#include "BVDataObjects/Utilities/OLLimitingValidator.h"

OLLimitingValidator::OLLimitingValidator(std::shared_ptr<OLLimitingFormatter> formatter, QObject *parent)
    : QValidator(parent), m_formatter(std::move(formatter))
{}

QValidator::State OLLimitingValidator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    if (!m_formatter)
        return Acceptable;
    return m_formatter->isPartialStringValid(input) ? Acceptable : Invalid;
}
