#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <utility>

// The raw texts of an enumeration as a table of (case, text) pairs, for the
// toRawValue / fromRawValue pair of each enumeration of the mobile-response records.
namespace OLPXRawValueTable {

template <typename E, std::size_t N>
QString rawText(const std::pair<E, const char16_t *> (&table)[N], E value)
{
    for (const auto &entry : table) {
        if (entry.first == value)
            return QString::fromUtf16(entry.second);
    }
    return QString::fromUtf16(table[0].second);
}

// Exact, case-sensitive match.
template <typename E, std::size_t N>
std::optional<E> caseForText(const std::pair<E, const char16_t *> (&table)[N], QStringView raw)
{
    for (const auto &entry : table) {
        if (raw == QStringView(entry.second))
            return entry.first;
    }
    return std::nullopt;
}

} // namespace OLPXRawValueTable
