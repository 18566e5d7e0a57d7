#pragma once

#include <QString>
#include <QVariant>

// Configuration values: an in-process value set by set(), else the group
// "[Configuration]" of the shared preferences file, else the built-in default.
class OLConfiguration {
public:
    static QVariant value(const QString &key, const QVariant &builtInDefault = {});
    static QString string(const QString &key, const QString &builtInDefault = {});
    static void set(const QString &key, const QVariant &value);
    static void unset(const QString &key);
};
