#pragma once

#include "platform/OLPreferences.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// A preferences domain of this test alone, emptied of stored values, so that one
// test never sees another's values when the tests share a process.
inline std::shared_ptr<OLPreferences> testDomain(const QString &suffix = {})
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString name = QStringLiteral("com.osterlin.test.%1.%2%3")
                       .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()), suffix);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    auto prefs = OLPreferences::forDomain(name);
    for (const QString &key : prefs->storedKeys())
        prefs->remove(key);
    return prefs;
}

inline QString testDomainName(const QString &suffix = {}) { return testDomain(suffix)->domain(); }
