#pragma once

#include <QString>

#include <optional>

// Construction of an enumeration case from its raw value: fromRawValue<E>(raw) gives the
// case, or nothing for a raw value that the enumeration does not list. Each enumeration
// with raw values specialises one of the two forms and offers toRawValue(E).
template <typename E>
std::optional<E> fromRawValue(const QString &raw);

template <typename E>
std::optional<E> fromRawValue(qint64 raw);
