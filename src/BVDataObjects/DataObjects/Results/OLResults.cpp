#include "BVDataObjects/DataObjects/Results/OLResults.h"

#include <algorithm>
#include <limits>
#include <vector>

OLResults::~OLResults() = default;

int OLResults::compareByCodePoints(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *pa = a.constData();
    const QChar *pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ua = pa[i].unicode();
        char16_t ub = pb[i].unicode();
        if (ua == ub)
            continue;
        // Surrogates (D800...DFFF) stand for code points above FFFF: move them above
        // E000...FFFF so that unit order becomes code-point order.
        if (ua >= 0xD800 && ub >= 0xD800) {
            ua = ua >= 0xE000 ? char16_t(ua - 0x800) : char16_t(ua + 0x2000);
            ub = ub >= 0xE000 ? char16_t(ub - 0x800) : char16_t(ub + 0x2000);
        }
        return ua < ub ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString OLResults::canonicalForm(const QString &text)
{
    // Nothing below U+0300 (where the combining marks begin) changes under composition.
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return text.normalized(QString::NormalizationForm_C);
    }
    return text;
}

void OLResults::sort()
{
    struct Row {
        qint64 count;
        QString key;
        std::shared_ptr<OLResult> result;
    };
    std::vector<Row> rows;
    rows.reserve(m_results.size());
    for (const std::shared_ptr<OLResult> &result : std::as_const(m_results)) {
        if (result)
            rows.push_back({result->count(), canonicalForm(result->name()), result});
        else
            rows.push_back({std::numeric_limits<qint64>::min(), QString(), result});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return compareByCodePoints(a.key, b.key) < 0;
    });
    m_results.clear();
    m_results.reserve(qsizetype(rows.size()));
    for (Row &row : rows)
        m_results.append(std::move(row.result));
}

std::shared_ptr<OLResults> OLResults::trimmed(qint64 limit) const
{
    auto results = std::make_shared<OLResults>();
    results->m_responseCount = m_responseCount;
    results->m_initial = m_initial;
    const qint64 k = std::clamp<qint64>(limit, 0, m_results.size());
    results->m_results = m_results.first(qsizetype(k));
    return results;
}

QList<std::shared_ptr<OLResult>> OLResults::subResults(qint64 pageIndex, qint64 pageSize) const
{
    if (pageIndex < 0 || pageSize <= 0)
        return {};
    const qint64 rowCount = m_results.size();
    // pageIndex × pageSize may leave the 64-bit range; a page that far out is empty.
    if (pageIndex > 0 && pageSize > rowCount / pageIndex)
        return {};
    const qint64 start = pageIndex * pageSize;
    if (start >= rowCount)
        return {};
    const qint64 length = std::min(pageSize, rowCount - start);
    return m_results.mid(qsizetype(start), qsizetype(length));
}

double OLResults::maxValue() const
{
    // A share of no responses is 0, not a division by zero.
    if (m_results.isEmpty() || m_responseCount == 0)
        return 0;
    double largest = 0;
    for (const std::shared_ptr<OLResult> &result : m_results) {
        if (!result)
            continue;
        const double share = double(result->count()) / double(m_responseCount);
        if (share > largest)
            largest = share;
    }
    return largest;
}

std::shared_ptr<OLResults> OLResults::copy() const
{
    auto copy = std::make_shared<OLResults>();
    copy->m_responseCount = m_responseCount;
    copy->m_initial = m_initial;
    copy->m_results.reserve(m_results.size());
    for (const std::shared_ptr<OLResult> &result : m_results)
        copy->m_results.append(result ? result->copy() : std::make_shared<OLResult>());
    return copy;
}

std::shared_ptr<OLResults> OLResults::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    const OLJsonValue *responseCount = object->value(QStringLiteral("responseCount"));
    const OLJsonValue *rows = object->value(QStringLiteral("results"));
    if (!responseCount || !rows)
        return nullptr;
    const std::optional<qint64> count = responseCount->int64Value();
    const OLJsonArray *array = rows->arrayValue();
    if (!count || !array)
        return nullptr;
    auto results = std::make_shared<OLResults>();
    results->m_responseCount = *count;
    results->m_results.reserve(array->size());
    for (const OLJsonValue &row : *array) {
        std::shared_ptr<OLResult> result = OLResult::fromJson(row);
        if (!result)
            return nullptr;
        results->m_results.append(result);
    }
    return results;
}

OLJsonValue OLResults::toJson() const
{
    OLJsonArray rows;
    rows.reserve(m_results.size());
    for (const std::shared_ptr<OLResult> &result : m_results)
        rows.append(result ? result->toJson() : OLResult().toJson());
    OLJsonObject object;
    object.insert(QStringLiteral("responseCount"), m_responseCount);
    object.insert(QStringLiteral("results"), rows);
    return object;
}
