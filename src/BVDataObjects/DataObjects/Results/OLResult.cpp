/*
 * Builds, duplicates and converts one result row to and from JSON. Decoding either yields a
 * complete row or null, never a partly filled one, and encoding writes the same keys that decoding
 * reads.
 */
#include "BVDataObjects/DataObjects/Results/OLResult.h"

OLResult::OLResult(const QString &name, qint64 count, bool correct) : m_name(name), m_count(count), m_isCorrect(correct) {}

OLResult::OLResult(const QString &name, const std::optional<QString> &bullet, qint64 count, bool correct)
    : m_name(name), m_bullet(bullet), m_count(count), m_isCorrect(correct)
{}

OLResult::~OLResult() = default;

std::shared_ptr<OLResult> OLResult::copy() const
{
    // Copied field by field because the copy constructor is deleted; a subclass that doesn't
    // override this gets back a plain OLResult.
    auto copy = std::make_shared<OLResult>();
    copy->m_name = m_name;
    copy->m_bullet = m_bullet;
    copy->m_count = m_count;
    copy->m_isCorrect = m_isCorrect;
    return copy;
}

std::shared_ptr<OLResult> OLResult::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    const OLJsonValue *name = object->value(QStringLiteral("name"));
    const OLJsonValue *count = object->value(QStringLiteral("count"));
    const OLJsonValue *isCorrect = object->value(QStringLiteral("isCorrect"));
    if (!name || !count || !isCorrect)
        return nullptr;
    const std::optional<QString> nameText = name->stringValue();
    const std::optional<qint64> countValue = count->int64Value();
    const std::optional<bool> correct = isCorrect->boolValue();
    // These test whether a value was decoded, not the value itself: a count of 0 or an isCorrect
    // of false passes.
    if (!nameText || !countValue || !correct)
        return nullptr;
    std::optional<QString> bulletText;
    // A missing or null bullet leaves the row without one, but a bullet that doesn't decode as
    // text rejects the whole row.
    if (const OLJsonValue *bullet = object->value(QStringLiteral("bullet")); bullet && !bullet->isNull()) {
        bulletText = bullet->stringValue();
        if (!bulletText)
            return nullptr;
    }
    return std::make_shared<OLResult>(*nameText, bulletText, *countValue, *correct);
}

OLJsonValue OLResult::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("name"), m_name);
    // An empty but set bullet is still written, keeping it distinct from none.
    if (m_bullet)
        object.insert(QStringLiteral("bullet"), *m_bullet);
    object.insert(QStringLiteral("count"), m_count);
    object.insert(QStringLiteral("isCorrect"), m_isCorrect);
    return object;
}
