#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <concepts>
#include <iosfwd>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

class OLJsonValue;
class OLJsonObject;
using OLJsonArray = QList<OLJsonValue>;

// One JSON value that keeps what Qt's QJsonValue loses: object members in the
// order they were inserted or read, and numbers exactly as signed 64-bit,
// unsigned 64-bit or double. Arrays and objects are shared on copy and detached
// on the first change (like Qt's containers); a value may be read from several
// threads at once but changed only by its owner.
class OLJsonValue {
public:
    enum class Type { null, boolean, integer, unsignedInteger, floatingPoint, string, array, object };

    OLJsonValue() = default; // null
    OLJsonValue(std::nullptr_t) {}
    OLJsonValue(bool value) : m_value(value) {}
    template <typename T>
    requires(std::integral<T> && !std::same_as<T, bool>) OLJsonValue(T value)
    {
        if constexpr (std::is_signed_v<T>)
            m_value = static_cast<qint64>(value);
        else
            m_value = static_cast<quint64>(value);
    }
    template <typename T>
    requires std::floating_point<T> OLJsonValue(T value) : m_value(static_cast<double>(value)) {}
    OLJsonValue(const QString &value) : m_value(value) {}
    OLJsonValue(QString &&value) : m_value(std::move(value)) {}
    OLJsonValue(const char *utf8) : m_value(QString::fromUtf8(utf8)) {}
    OLJsonValue(QLatin1StringView value) : m_value(QString(value)) {}
    OLJsonValue(const OLJsonArray &array);
    OLJsonValue(OLJsonArray &&array);
    OLJsonValue(const OLJsonObject &object);
    OLJsonValue(OLJsonObject &&object);

    Type type() const { return static_cast<Type>(m_value.index()); }
    bool isNull() const { return type() == Type::null; }
    bool isBool() const { return type() == Type::boolean; }
    bool isNumber() const;
    bool isString() const { return type() == Type::string; }
    bool isArray() const { return type() == Type::array; }
    bool isObject() const { return type() == Type::object; }

    // Typed reads with the strictness of a JSON decoder: no Boolean is a number and
    // no number a Boolean; an integer read accepts any number whose value is whole
    // and in range (3, 3.0, 3e2), a double read any number.
    std::optional<bool> boolValue() const;
    std::optional<qint64> int64Value() const;
    std::optional<quint64> uint64Value() const;
    std::optional<int> intValue() const;
    std::optional<double> doubleValue() const;
    std::optional<QString> stringValue() const;
    // nullptr when the value is not an array / object.
    const OLJsonArray *arrayValue() const;
    const OLJsonObject *objectValue() const;
    // Detaches shared storage; nullptr when the value is not an array / object.
    OLJsonArray *mutableArrayValue();
    OLJsonObject *mutableObjectValue();

    // Same type and same value (an integer 3 is not the double 3.0).
    bool operator==(const OLJsonValue &other) const;
    bool operator!=(const OLJsonValue &other) const { return !(*this == other); }

private:
    std::variant<std::monostate, bool, qint64, quint64, double, QString, std::shared_ptr<OLJsonArray>,
                 std::shared_ptr<OLJsonObject>>
        m_value;
};

// A JSON object whose members keep their order. Inserting an existing name
// replaces its value in place; lookups go through an index, so large objects
// from outside cost linear time to read.
class OLJsonObject {
public:
    using Member = std::pair<QString, OLJsonValue>;
    using const_iterator = QList<Member>::const_iterator;

    OLJsonObject() = default;
    OLJsonObject(std::initializer_list<Member> members);

    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }
    bool contains(const QString &name) const { return find(name) >= 0; }
    // nullptr when there is no member of that name.
    const OLJsonValue *value(const QString &name) const;
    OLJsonValue *mutableValue(const QString &name);
    // Appends, or replaces the value of an existing member where it stands.
    void insert(const QString &name, const OLJsonValue &value);
    bool remove(const QString &name);
    QStringList keys() const;
    const QList<Member> &members() const { return m_members; }
    const_iterator begin() const { return m_members.cbegin(); }
    const_iterator end() const { return m_members.cend(); }

    // Same members in the same order.
    bool operator==(const OLJsonObject &other) const { return m_members == other.m_members; }
    bool operator!=(const OLJsonObject &other) const { return !(*this == other); }

private:
    // Small objects are searched in order; larger ones keep an index by name.
    static constexpr qsizetype kIndexedFrom = 9;
    qsizetype find(const QString &name) const;
    void rebuildIndex();

    QList<Member> m_members;
    QHash<QString, qsizetype> m_index; // empty below kIndexedFrom members
};

Q_DECLARE_METATYPE(OLJsonValue)
Q_DECLARE_METATYPE(OLJsonObject)

// Prints the compact JSON text (GoogleTest's failure messages).
void PrintTo(const OLJsonValue &value, std::ostream *os);
void PrintTo(const OLJsonObject &object, std::ostream *os);
