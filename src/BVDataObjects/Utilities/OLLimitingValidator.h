#pragma once

#include "BVDataObjects/Utilities/OLLimitingFormatter.h"

#include <QValidator>

#include <memory>

// Puts an OLLimitingFormatter on a QLineEdit: every edit is asked of the
// formatter, and a refused one leaves the line edit's previous text in place.
// Later changes of the formatter's settings apply to the next edit.
class OLLimitingValidator : public QValidator {
    Q_OBJECT
public:
    explicit OLLimitingValidator(std::shared_ptr<OLLimitingFormatter> formatter, QObject *parent = nullptr);

    std::shared_ptr<OLLimitingFormatter> formatter() const { return m_formatter; }

    State validate(QString &input, int &pos) const override;

private:
    std::shared_ptr<OLLimitingFormatter> m_formatter;
};
