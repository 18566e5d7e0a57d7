#include "BVDataObjects/DataObjects/Results/OLResults.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <memory>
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

bool OLResults::isPlainlyCanonical(const QString &text)
{
    // Nothing below U+0300 (where the combining marks begin) changes under composition.
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x300)
            return false;
    }
    return true;
}

QString OLResults::canonicalForm(const QString &text)
{
    if (isPlainlyCanonical(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

namespace {

// Units [6 depth, 6 depth + 6) of the name in code-point order (surrogates above
// E000...FFFF, as in compareByCodePoints), each plus 1 in 17 bits, three to a word, so that
// a name that ends (0) sorts before any unit: comparing the words level by level is
// comparing the names.
std::array<quint64, 2> chunks(const OLResults::SortKey &key, qsizetype depth)
{
    std::array<quint64, 2> words{0, 0};
    const qsizetype start = depth * 6;
    for (qsizetype i = start; i < start + 6; ++i) {
        quint64 unit = 0;
        if (i < key.size) {
            char16_t u = key.name[i].unicode();
            if (u >= 0xD800)
                u = u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
            unit = quint64(u) + 1;
        }
        quint64 &word = words[size_t(i - start) / 3];
        word = (word << 17) | unit;
    }
    return words;
}

void fillChunks(OLResults::SortKey &key, qsizetype depth)
{
    const std::array<quint64, 2> words = chunks(key, depth);
    key.high = words[0];
    key.low = words[1];
}

constexpr quint64 kLastUnitMask = (quint64(1) << 17) - 1;

// Ranges this long are sorted by radix: in linear time, where a comparison sort's time per
// key grows with the range.
constexpr ptrdiff_t kRadixMinimum = 256;

// Keys that, with as many in the scratch space, stay within a core's own cache.
constexpr size_t kInCacheKeys = 16384;

// The count as an unsigned number that orders larger counts first.
inline quint64 countWord(qint64 count) { return ~(quint64(count) ^ (quint64(1) << 63)); }

// Sorts the keys by count (larger first) and then the level's two words, keeping the order
// of keys that tie: one pass per byte of those words, least significant first, skipping
// the bytes that are the same in every key (most of them: counts are small, and the units
// of a name are mostly small too). `scratch` holds as many keys as the range.
void radixSort(OLResults::SortKey *first, OLResults::SortKey *last, OLResults::SortKey *scratch)
{
    const size_t m = size_t(last - first);
    // The words in the order of the passes: low, high, count.
    const auto word = [](const OLResults::SortKey &key, int w) { return w == 0 ? key.low : w == 1 ? key.high : countWord(key.count); };
    quint64 anyBits[3] = {0, 0, 0};
    quint64 allBits[3] = {~quint64(0), ~quint64(0), ~quint64(0)};
    for (const OLResults::SortKey *key = first; key < last; ++key) {
        for (int w = 0; w < 3; ++w) {
            anyBits[w] |= word(*key, w);
            allBits[w] &= word(*key, w);
        }
    }
    struct Digit {
        int word;
        int shift;
    };
    std::vector<Digit> digits;
    for (int w = 0; w < 3; ++w) {
        for (int shift = 0; shift < 64; shift += 8) {
            if (((anyBits[w] ^ allBits[w]) >> shift) & 0xff)
                digits.push_back({w, shift});
        }
    }
    // A range larger than the cache is split by its most significant byte first, in one
    // pass, and each part then sorted while it is in the cache (rather than every byte's
    // pass going out to memory).
    if (m > kInCacheKeys && digits.size() > 1) {
        const Digit top = digits.back();
        std::array<size_t, 257> starts{};
        for (const OLResults::SortKey *key = first; key < last; ++key)
            ++starts[((word(*key, top.word) >> top.shift) & 0xff) + 1];
        for (size_t b = 1; b < starts.size(); ++b)
            starts[b] += starts[b - 1];
        std::array<size_t, 256> place;
        std::copy(starts.begin(), starts.end() - 1, place.begin());
        for (const OLResults::SortKey *key = first; key < last; ++key)
            scratch[place[(word(*key, top.word) >> top.shift) & 0xff]++] = *key;
        std::copy(scratch, scratch + m, first);
        for (size_t b = 0; b < 256; ++b) {
            if (starts[b + 1] - starts[b] > 1)
                radixSort(first + starts[b], first + starts[b + 1], scratch + starts[b]);
        }
        return;
    }
    std::vector<std::array<size_t, 256>> counts(digits.size());
    for (auto &c : counts)
        c.fill(0);
    for (const OLResults::SortKey *key = first; key < last; ++key) {
        for (size_t d = 0; d < digits.size(); ++d)
            ++counts[d][(word(*key, digits[d].word) >> digits[d].shift) & 0xff];
    }
    OLResults::SortKey *from = first;
    OLResults::SortKey *to = scratch;
    for (size_t d = 0; d < digits.size(); ++d) {
        size_t place = 0;
        for (size_t &c : counts[d]) {
            const size_t here = c;
            c = place;
            place += here;
        }
        const Digit digit = digits[d];
        for (size_t i = 0; i < m; ++i)
            to[counts[d][(word(from[i], digit.word) >> digit.shift) & 0xff]++] = from[i];
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + m, first);
}

void fillLevel(OLResults::SortKey *first, OLResults::SortKey *last, qsizetype depth)
{
    // The names lie scattered: each is fetched well before its turn.
    constexpr ptrdiff_t kAhead = 32;
    for (OLResults::SortKey *key = first; key < last; ++key) {
        if (last - key > kAhead)
            __builtin_prefetch(key[kAhead].name + depth * 6);
        fillChunks(*key, depth);
    }
}

} // namespace

OLResults::SortKey OLResults::sortKey(qint64 count, const QString &canonicalName, qsizetype index)
{
    SortKey key{count, 0, 0, canonicalName.constData(), qint32(canonicalName.size()), qint32(index)};
    fillChunks(key, 0);
    return key;
}

void OLResults::sortKeys(std::vector<SortKey> &keys, bool stable) { sortKeys(keys, stable, nullptr); }

void OLResults::sortKeys(std::vector<SortKey> &keys, bool stable, const std::array<quint64, 2> *secondLevel)
{
    struct Range {
        size_t begin;
        size_t end;
        qsizetype depth;
    };
    // Stability without a merge sort's extra passes over memory: keys that tie keep their
    // order by their index, which the comparison sort of small ranges takes as its last
    // word (the radix sort of large ones keeps the order it is given, the index order).
    const auto before = [stable](const SortKey &a, const SortKey &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        return stable && a.index < b.index;
    };
    const size_t n = keys.size();
    if (n < 2)
        return;
    // Names that all begin alike ("answer 1", "answer 2", ...) tie over whole levels.
    // Those levels are passed over for every key at once, in the order the keys were
    // made (mostly the names' order in memory), instead of run by run once the sort has
    // scattered them.
    qsizetype filled = 0;
    while ((keys[0].low & kLastUnitMask) != 0) {
        const quint64 high0 = keys[0].high;
        const quint64 low0 = keys[0].low;
        if (!std::all_of(keys.begin(), keys.end(), [&](const SortKey &key) { return key.high == high0 && key.low == low0; }))
            break;
        ++filled;
        if (filled == 1 && secondLevel) {
            for (size_t i = 0; i < n; ++i) {
                keys[i].high = secondLevel[i][0];
                keys[i].low = secondLevel[i][1];
            }
        } else {
            fillLevel(keys.data(), keys.data() + n, filled);
        }
    }
    std::unique_ptr<SortKey[]> scratch;
    std::vector<Range> pending{{0, n, filled}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        SortKey *first = keys.data() + range.begin;
        SortKey *last = keys.data() + range.end;
        // Keys come with the level `filled` in place.
        if (range.depth > filled)
            fillLevel(first, last, range.depth);
        // Long shared beginnings are often in order already.
        if (!std::is_sorted(first, last, before)) {
            if (last - first < kRadixMinimum) {
                std::sort(first, last, before);
            } else {
                if (!scratch)
                    scratch.reset(new SortKey[n]);
                radixSort(first, last, scratch.get());
            }
        }
        for (SortKey *run = first; run < last;) {
            SortKey *next = run + 1;
            while (next < last && next->count == run->count && next->high == run->high && next->low == run->low)
                ++next;
            // Names that go on past this level are told apart by the next one.
            if (next - run > 1 && (run->low & kLastUnitMask) != 0)
                pending.push_back({size_t(run - keys.data()), size_t(next - keys.data()), range.depth + 1});
            run = next;
        }
    }
}

OLResults::RowBlocks::RowBlocks(QList<std::shared_ptr<OLResult>> &rows, qsizetype expected)
    : m_rows(rows), m_remaining(std::max<qsizetype>(expected, 0))
{
    m_rows.reserve(m_rows.size() + m_remaining);
}

OLResult &OLResults::RowBlocks::append()
{
    if (m_used == m_size) {
        m_size = std::clamp<qsizetype>(m_remaining, 1, kRowBlock);
        // (make_shared of an array would copy a row into each place; rows are not copyable)
        m_block = std::shared_ptr<OLResult[]>(new OLResult[size_t(m_size)]);
        m_used = 0;
    }
    if (m_remaining > 0)
        --m_remaining;
    OLResult *row = &m_block[m_used++];
    m_rows.append(std::shared_ptr<OLResult>(m_block, row));
    return *row;
}

void OLResults::sort()
{
    const qsizetype n = m_results.size();
    // Keys point at the rows' own names where those are canonical already (nearly always):
    // copies would write every name's reference count, and again when they go.
    std::deque<QString> canonicalNames; // never moves a name while keys point into it
    const QString none;
    std::vector<SortKey> keys;
    keys.reserve(size_t(n));
    // The second level of each name is read while the name is at hand: names alike in
    // their first level (as most are) need no second trip to every name.
    std::unique_ptr<std::array<quint64, 2>[]> second(new std::array<quint64, 2>[size_t(n)]);
    // Each row is fetched well ahead, its name's text half as far (by then the row is in).
    constexpr qsizetype kAhead = 8;
    const std::shared_ptr<OLResult> *rows = m_results.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (i + kAhead < n && rows[i + kAhead])
            __builtin_prefetch(rows[i + kAhead].get());
        if (i + kAhead / 2 < n && rows[i + kAhead / 2])
            __builtin_prefetch(rows[i + kAhead / 2]->name().constData());
        const std::shared_ptr<OLResult> &result = rows[i];
        if (!result) {
            keys.push_back(sortKey(std::numeric_limits<qint64>::min(), none, i));
        } else if (isPlainlyCanonical(result->name())) {
            keys.push_back(sortKey(result->count(), result->name(), i));
        } else {
            canonicalNames.push_back(canonicalForm(result->name()));
            keys.push_back(sortKey(result->count(), canonicalNames.back(), i));
        }
        second[size_t(i)] = chunks(keys.back(), 1);
    }
    // Stable: rows of equal count and name keep their order (they may differ otherwise).
    sortKeys(keys, true, second.get());
    QList<std::shared_ptr<OLResult>> sorted;
    sorted.reserve(n);
    // Rows are moved out, not copied (a copy writes the row's shared count), from a list
    // of our own: one shared with other results is copied first.
    std::shared_ptr<OLResult> *from = m_results.data();
    constexpr size_t kAheadSorted = 16;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k + kAheadSorted < keys.size())
            __builtin_prefetch(from + keys[k + kAheadSorted].index);
        sorted.append(std::move(from[keys[k].index]));
    }
    m_results = std::move(sorted);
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
