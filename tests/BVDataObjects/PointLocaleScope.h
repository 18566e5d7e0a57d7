#pragma once

#include "BVDataObjects/Utilities/OLNumberFormatters.h"

#include <QLocale>

#include <memory>

// Runs a test under another user locale: the default QLocale and the shared point
// formatter (which keeps the locale it was made with) are both replaced, and restored
// when the scope ends.
class PointLocaleScope {
public:
    explicit PointLocaleScope(const QLocale &locale) : m_previousFormatter(OLNumberFormatters::sharedFormatter())
    {
        QLocale::setDefault(locale);
        OLNumberFormatters::setSharedFormatter(std::make_shared<OLNumberFormatters>(locale));
    }
    ~PointLocaleScope()
    {
        QLocale::setDefault(m_previousLocale);
        OLNumberFormatters::setSharedFormatter(m_previousFormatter);
    }
    PointLocaleScope(const PointLocaleScope &) = delete;
    PointLocaleScope &operator=(const PointLocaleScope &) = delete;

    static QLocale english() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    static QLocale german() { return QLocale(QLocale::German, QLocale::Germany); }

private:
    QLocale m_previousLocale;
    std::shared_ptr<OLNumberFormatters> m_previousFormatter;
};
