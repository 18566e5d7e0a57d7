/*
 * Converts between the stored alternatives of a JSON value and the C++ types a caller asks for,
 * and keeps an object's member list and its name index in step. The scalar reads give an empty
 * optional for a wrong type or a value out of range. Arrays and objects sit behind shared
 * pointers, and the mutable accessors copy that storage first when another value shares it. In
 * OLJsonObject, lookups and changes start with find, which relies on m_index once there are
 * kIndexedFrom members, so code that adds or removes members must update the index too.
 */
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <cmath>
#include <limits>
#include <ostream>

namespace {

// A double is an exact whole number within [-2^63, 2^63) / [0, 2^64).
bool wholeInt64(double v)
{
    // The upper bound is exclusive because 2^63 - 1 has no exact double: it rounds up to 2^63, and
    // converting that to qint64 would be undefined. The lower bound -2^63 is exact and allowed.
    // NaN and infinities drop out at isfinite.
    return std::isfinite(v) && std::trunc(v) == v && v >= -9223372036854775808.0 && v < 9223372036854775808.0;
}
bool wholeUInt64(double v) { return std::isfinite(v) && std::trunc(v) == v && v >= 0 && v < 18446744073709551616.0; }

} // namespace

OLJsonValue::OLJsonValue(const OLJsonArray &array) : m_value(std::make_shared<OLJsonArray>(array)) {}
OLJsonValue::OLJsonValue(OLJsonArray &&array) : m_value(std::make_shared<OLJsonArray>(std::move(array))) {}
OLJsonValue::OLJsonValue(const OLJsonObject &object) : m_value(std::make_shared<OLJsonObject>(object)) {}
OLJsonValue::OLJsonValue(OLJsonObject &&object) : m_value(std::make_shared<OLJsonObject>(std::move(object))) {}

bool OLJsonValue::isNumber() const
{
    const Type t = type();
    return t == Type::integer || t == Type::unsignedInteger || t == Type::floatingPoint;
}

std::optional<bool> OLJsonValue::boolValue() const
{
    if (const bool *b = std::get_if<bool>(&m_value))
        return *b;
    return std::nullopt;
}

std::optional<qint64> OLJsonValue::int64Value() const
{
    if (const qint64 *i = std::get_if<qint64>(&m_value))
        return *i;
    if (const quint64 *u = std::get_if<quint64>(&m_value)) {
        // An unsigned value above 2^63 - 1 has no signed form, so it gives nothing instead of
        // wrapping to a negative number.
        if (*u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(*u);
        return std::nullopt;
    }
    if (const double *d = std::get_if<double>(&m_value)) {
        // A double passes only when the conversion loses nothing: 300.0 gives 300, while 2.5 and
        // 1e19 fall through to the empty result.
        if (wholeInt64(*d))
            return qint64(*d);
    }
    return std::nullopt;
}

std::optional<quint64> OLJsonValue::uint64Value() const
{
    if (const quint64 *u = std::get_if<quint64>(&m_value))
        return *u;
    if (const qint64 *i = std::get_if<qint64>(&m_value)) {
        if (*i >= 0)
            return quint64(*i);
        return std::nullopt;
    }
    if (const double *d = std::get_if<double>(&m_value)) {
        if (wholeUInt64(*d))
            return quint64(*d);
    }
    return std::nullopt;
}

std::optional<int> OLJsonValue::intValue() const
{
    // Going through int64Value gives this read the same rules for whole doubles and unsigned
    // values; only the narrower range is added. 3000000000 is a valid qint64 but gives nothing
    // here.
    const std::optional<qint64> v = int64Value();
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*v);
}

std::optional<double> OLJsonValue::doubleValue() const
{
    if (const double *d = std::get_if<double>(&m_value))
        return *d;
    // Integers beyond 2^53 in magnitude may be rounded here: 9007199254740993 becomes
    // 9007199254740992. Use the integer reads where each digit counts.
    if (const qint64 *i = std::get_if<qint64>(&m_value))
        return double(*i);
    if (const quint64 *u = std::get_if<quint64>(&m_value))
        return double(*u);
    return std::nullopt;
}

std::optional<QString> OLJsonValue::stringValue() const
{
    if (const QString *s = std::get_if<QString>(&m_value))
        return *s;
    return std::nullopt;
}

const OLJsonArray *OLJsonValue::arrayValue() const
{
    if (const auto *a = std::get_if<std::shared_ptr<OLJsonArray>>(&m_value))
        return a->get();
    return nullptr;
}

const OLJsonObject *OLJsonValue::objectValue() const
{
    if (const auto *o = std::get_if<std::shared_ptr<OLJsonObject>>(&m_value))
        return o->get();
    return nullptr;
}

OLJsonArray *OLJsonValue::mutableArrayValue()
{
    auto *a = std::get_if<std::shared_ptr<OLJsonArray>>(&m_value);
    if (!a)
        return nullptr;
    // With another holder of the same storage, this value gets its own list before the caller can
    // write to it; otherwise the change would show up in the other value. Nested arrays and
    // objects stay shared until they are reached through their own mutable accessor.
    if (a->use_count() > 1)
        *a = std::make_shared<OLJsonArray>(**a);
    return a->get();
}

OLJsonObject *OLJsonValue::mutableObjectValue()
{
    auto *o = std::get_if<std::shared_ptr<OLJsonObject>>(&m_value);
    if (!o)
        return nullptr;
    if (o->use_count() > 1)
        *o = std::make_shared<OLJsonObject>(**o);
    return o->get();
}

bool OLJsonValue::operator==(const OLJsonValue &other) const
{
    if (type() != other.type())
        return false;
    switch (type()) {
    case Type::array:
        // Contents are compared, not the variants: comparing two shared_ptr alternatives would
        // compare addresses, and equal arrays built separately would differ.
        return *arrayValue() == *other.arrayValue();
    case Type::object:
        return *objectValue() == *other.objectValue();
    default:
        return m_value == other.m_value;
    }
}

OLJsonObject::OLJsonObject(std::initializer_list<Member> members)
{
    // Going through insert settles repeated names: {"a",1}, {"b",2}, {"a",3} gives a=3 followed by
    // b=2.
    for (const Member &member : members)
        insert(member.first, member.second);
}

qsizetype OLJsonObject::find(const QString &name) const
{
    // Below the threshold m_index is empty, so the list itself must be searched; asking the index
    // would miss existing members.
    if (m_members.size() < kIndexedFrom) {
        for (qsizetype i = 0; i < m_members.size(); ++i)
            if (m_members[i].first == name)
                return i;
        return -1;
    }
    return m_index.value(name, -1);
}

void OLJsonObject::rebuildIndex()
{
    // Clearing comes before the size test so that an object that shrinks from nine members to
    // eight leaves no old positions behind.
    m_index.clear();
    if (m_members.size() < kIndexedFrom)
        return;
    m_index.reserve(m_members.size());
    for (qsizetype i = 0; i < m_members.size(); ++i)
        m_index.insert(m_members[i].first, i);
}

const OLJsonValue *OLJsonObject::value(const QString &name) const
{
    const qsizetype i = find(name);
    return i < 0 ? nullptr : &m_members[i].second;
}

OLJsonValue *OLJsonObject::mutableValue(const QString &name)
{
    const qsizetype i = find(name);
    return i < 0 ? nullptr : &m_members[i].second;
}

void OLJsonObject::insert(const QString &name, const OLJsonValue &value)
{
    const qsizetype i = find(name);
    if (i >= 0) {
        m_members[i].second = value;
        return;
    }
    m_members.append(Member(name, value));
    // The ninth member switches lookups to the index, so the eight earlier names have to be
    // entered as well. From the tenth on, adding the new name with its position is enough, which
    // keeps an append cheap.
    if (m_members.size() == kIndexedFrom)
        rebuildIndex();
    else if (m_members.size() > kIndexedFrom)
        m_index.insert(name, m_members.size() - 1);
}

bool OLJsonObject::remove(const QString &name)
{
    const qsizetype i = find(name);
    if (i < 0)
        return false;
    m_members.removeAt(i);
    // Removal moves each later member down by one, so their stored positions are out of date. The
    // full rebuild makes a removal from a large object cost time linear in its size.
    rebuildIndex();
    return true;
}

QStringList OLJsonObject::keys() const
{
    QStringList result;
    result.reserve(m_members.size());
    for (const Member &member : m_members)
        result.append(member.first);
    return result;
}

void PrintTo(const OLJsonValue &value, std::ostream *os)
{
    // Slashes stay unescaped for readability. A value that cannot be written, such as one holding
    // a NaN, still prints a placeholder.
    const auto text = OLJsonWriter::write(value, OLJsonWriter::Options{false});
    *os << (text ? text->toStdString() : std::string("<not writable>"));
}

void PrintTo(const OLJsonObject &object, std::ostream *os) { PrintTo(OLJsonValue(object), os); }
