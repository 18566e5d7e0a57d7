#pragma once

#include <QHash>
#include <QMap>
#include <QVariantMap>

// Dictionary helpers.
namespace OLDictionary {

// Every key of other set in dictionary to other's value; nothing is removed.
template <typename Map>
void update(Map &dictionary, const Map &other)
{
    for (auto it = other.cbegin(); it != other.cend(); ++it)
        dictionary.insert(it.key(), it.value());
}

} // namespace OLDictionary
