#pragma once

#include "BVDataObjects/DataObjects/Responses/OLResponse.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

// Tallies walk every stored response once. The responses live in separate allocations
// visited in hash order, so a walk waits on memory more than it computes: it lists the
// responses first (the table's nodes are contiguous) and then fetches each object a few
// steps ahead of its use (kPrefetchDistance).
namespace OLResponseTableScan {

inline constexpr qsizetype kPrefetchDistance = 16;

inline std::vector<const OLResponse *> responses(const QHash<QString, std::shared_ptr<OLResponse>> &table)
{
    std::vector<const OLResponse *> list;
    list.reserve(size_t(table.size()));
    for (const auto &response : table) {
        if (response)
            list.push_back(response.get());
    }
    return list;
}

} // namespace OLResponseTableScan
