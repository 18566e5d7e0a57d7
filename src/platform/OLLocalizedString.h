#pragma once

#include <QCoreApplication>
#include <QString>

// User-visible text: the English text is the key; the comment is for translators.
inline QString OLLocalizedString(const char *key, const char *comment = nullptr)
{
    return QCoreApplication::translate("Localizable", key, comment);
}
