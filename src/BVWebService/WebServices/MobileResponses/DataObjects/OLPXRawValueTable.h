#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <optional>
#include <utility>

// The raw texts of an enumeration as a table of (case, text) pairs, for the
// toRawValue / fromRawValue pair of each enumeration of the mobile-response records.
// The texts are string literals, so they are used in place without copying.
namespace OLPXRawValueTable {

template <typename E, std::size_t N>
QString rawText(const std::pair<E, QStringView> (&table)[N], E value)
{
    QStringView text = table[0].second;
    for (const auto &entry : table) {
        if (entry.first == value) {
            text = entry.second;
            break;
        }
    }
    return QString::fromRawData(text.data(), text.size());
}

// Exact, case-sensitive match.
template <typename E, std::size_t N>
std::optional<E> caseForText(const std::pair<E, QStringView> (&table)[N], QStringView raw)
{
    for (const auto &entry : table) {
        if (raw.size() == entry.second.size() && raw == entry.second)
            return entry.first;
    }
    return std::nullopt;
}

} // namespace OLPXRawValueTable
