#include "BVDataObjects/DataObjects/Results/OLResults.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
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

using SortKey = OLResults::SortKey;

// Units [6 depth, 6 depth + 6) of the name in code-point order (surrogates above
// E000...FFFF, as in compareByCodePoints), each plus 1 in 17 bits, three to a word, so that
// a name that ends (0) sorts before any unit: comparing the words level by level is
// comparing the names.
inline std::array<quint64, 2> chunks(const QChar *name, qint32 size, qsizetype depth)
{
    const qsizetype start = depth * 6;
    // Six whole units below the surrogates (nearly always): no unit needs a test of its own.
    if (start + 6 <= size) {
        const char16_t *u = reinterpret_cast<const char16_t *>(name) + start;
        if (char16_t(u[0] | u[1] | u[2] | u[3] | u[4] | u[5]) < 0xD800)
            return {(quint64(u[0] + 1) << 34) | (quint64(u[1] + 1) << 17) | quint64(u[2] + 1),
                    (quint64(u[3] + 1) << 34) | (quint64(u[4] + 1) << 17) | quint64(u[5] + 1)};
    }
    std::array<quint64, 2> words{0, 0};
    for (qsizetype i = start; i < start + 6; ++i) {
        quint64 unit = 0;
        if (i < size) {
            char16_t u = name[i].unicode();
            if (u >= 0xD800)
                u = u >= 0xE000 ? char16_t(u - 0x800) : char16_t(u + 0x2000);
            unit = quint64(u) + 1;
        }
        quint64 &word = words[size_t(i - start) / 3];
        word = (word << 17) | unit;
    }
    return words;
}

constexpr quint64 kLastUnitMask = (quint64(1) << 17) - 1;

// Ranges this long are sorted by radix: in linear time, where a comparison sort's time per
// key grows with the range.
constexpr ptrdiff_t kRadixMinimum = 256;

// Keys that, with as many in the scratch space, stay within a core's own cache.
constexpr size_t kInCacheKeys = 16384;

// The count as an unsigned number that orders larger counts first.
inline quint64 countWord(qint64 count) { return ~(quint64(count) ^ (quint64(1) << 63)); }

// The key's words from the least significant: low, high, count.
inline quint64 keyWord(const SortKey &key, int w) { return w == 0 ? key.low : w == 1 ? key.high : countWord(key.count); }

// A digit of the radix sort: up to three runs of bits of the key's words (those that differ
// between the keys to sort), the first the least significant.
struct Digit {
    struct Field {
        int word;
        int shift;
        quint64 mask;
        int offset;
    };
    Field fields[3];
    int count = 0;
    int bits = 0;

    unsigned of(const SortKey &key) const
    {
        unsigned value = unsigned((keyWord(key, fields[0].word) >> fields[0].shift) & fields[0].mask);
        for (int f = 1; f < count; ++f)
            value |= unsigned((keyWord(key, fields[f].word) >> fields[f].shift) & fields[f].mask) << fields[f].offset;
        return value;
    }
    void add(int word, int shift, int width)
    {
        fields[count++] = {word, shift, (quint64(1) << width) - 1, bits};
        bits += width;
    }
};

// Which bits of the keys' words differ between the keys seen.
struct KeyBits {
    quint64 any[3] = {0, 0, 0};
    quint64 all[3] = {~quint64(0), ~quint64(0), ~quint64(0)};

    void add(const SortKey &key)
    {
        for (int w = 0; w < 3; ++w) {
            any[w] |= keyWord(key, w);
            all[w] &= keyWord(key, w);
        }
    }
    quint64 varying(int w) const { return any[w] ^ all[w]; }

    // The differing bits as digits of at most `width` bits, least significant first.
    std::vector<Digit> digits(int width) const
    {
        std::vector<Digit> digits;
        Digit digit;
        for (int w = 0; w < 3; ++w) {
            const quint64 bits = varying(w);
            int shift = 0;
            while (shift < 64 && (bits >> shift) != 0) {
                shift += std::countr_zero(bits >> shift);
                int run = std::countr_one(bits >> shift);
                while (run > 0) {
                    if (digit.bits == width || digit.count == 3) {
                        digits.push_back(digit);
                        digit = Digit();
                    }
                    const int take = std::min(run, width - digit.bits);
                    digit.add(w, shift, take);
                    shift += take;
                    run -= take;
                }
            }
        }
        if (digit.count > 0)
            digits.push_back(digit);
        return digits;
    }

    // The most significant differing bits, at most `width` of them, as one digit; false when
    // no bit differs.
    bool topDigit(Digit &digit, int width) const
    {
        struct Run {
            int word;
            int shift;
            int width;
        };
        Run runs[3];
        int count = 0;
        int left = width;
        for (int w = 2; w >= 0 && left > 0 && count < 3; --w) {
            quint64 bits = varying(w);
            while (bits != 0 && left > 0 && count < 3) {
                const int high = 63 - std::countl_zero(bits);
                int low = high;
                while (low > 0 && ((bits >> (low - 1)) & 1) && high - low + 1 < left)
                    --low;
                runs[count++] = {w, low, high - low + 1};
                left -= high - low + 1;
                bits &= low == 0 ? 0 : (quint64(1) << low) - 1;
            }
        }
        if (count == 0)
            return false;
        digit = Digit();
        for (int r = count - 1; r >= 0; --r)
            digit.add(runs[r].word, runs[r].shift, runs[r].width);
        return true;
    }
};

// Sorts the m keys at `a` by count (larger first) and then the level's words, keeping the
// order of keys that tie, one pass per digit, least significant first; the keys end at `a`
// when `intoA`, else at `b` (m keys' space, free to use).
void radixSortInCache(SortKey *a, SortKey *b, size_t m, const KeyBits &bits, bool intoA)
{
    // Wider digits take fewer passes where the range is long enough to pay for their counts.
    const int width = m > 4096 ? 11 : 8;
    const std::vector<Digit> digits = bits.digits(width);
    if (digits.empty() || m < 2) {
        if (!intoA)
            std::copy(a, a + m, b);
        return;
    }
    const size_t buckets = size_t(1) << width;
    std::vector<quint32> counts(digits.size() * buckets, 0);
    for (const SortKey *key = a; key < a + m; ++key) {
        for (size_t d = 0; d < digits.size(); ++d)
            ++counts[d * buckets + digits[d].of(*key)];
    }
    SortKey *from = a;
    SortKey *to = b;
    for (size_t d = 0; d < digits.size(); ++d) {
        quint32 *places = counts.data() + d * buckets;
        quint32 place = 0;
        for (size_t v = 0; v < (size_t(1) << digits[d].bits); ++v) {
            const quint32 here = places[v];
            places[v] = place;
            place += here;
        }
        const Digit &digit = digits[d];
        for (size_t i = 0; i < m; ++i)
            to[places[digit.of(from[i])]++] = from[i];
        std::swap(from, to);
    }
    SortKey *into = intoA ? a : b;
    if (from != into)
        std::copy(from, from + m, into);
}

// As radixSortInCache, for any length: a range larger than the cache is first split by its
// most significant differing bits, in one pass from `a` to `b`, into parts that are then
// sorted while they are in the cache (rather than every digit's pass going out to memory).
void radixSort(SortKey *a, SortKey *b, size_t m, const KeyBits &bits, bool intoA)
{
    Digit top;
    // About two parts to a cache's worth of keys.
    const int width = std::clamp(int(std::bit_width(m / kInCacheKeys)) + 1, 1, 8);
    if (m <= kInCacheKeys || !bits.topDigit(top, width)) {
        radixSortInCache(a, b, m, bits, intoA);
        return;
    }
    std::array<size_t, 257> starts{};
    for (const SortKey *key = a; key < a + m; ++key)
        ++starts[top.of(*key) + 1];
    for (size_t d = 1; d < starts.size(); ++d)
        starts[d] += starts[d - 1];
    std::array<size_t, 256> place;
    std::copy(starts.begin(), starts.end() - 1, place.begin());
    std::vector<KeyBits> parts(size_t(1) << top.bits);
    for (const SortKey *key = a; key < a + m; ++key) {
        const unsigned d = top.of(*key);
        parts[d].add(*key);
        b[place[d]++] = *key;
    }
    for (size_t d = 0; d < parts.size(); ++d) {
        if (starts[d + 1] > starts[d])
            radixSort(b + starts[d], a + starts[d], starts[d + 1] - starts[d], parts[d], !intoA);
    }
}

// Fills in level `depth` of the keys keyAt(from) ... keyAt(to - 1) of `count`: the names lie
// scattered, so each key is fetched well before its turn, its name's pointer after it and
// the name's text last (those further on than `to` too).
template <typename KeyAt>
void fillLevel(size_t from, size_t to, size_t count, const KeyAt &keyAt, const QChar *const *names, qsizetype depth)
{
    constexpr size_t kAhead = 16;
    for (size_t i = from; i < to; ++i) {
        if (i + 4 * kAhead < count)
            __builtin_prefetch(keyAt(i + 4 * kAhead));
        if (i + 2 * kAhead < count)
            __builtin_prefetch(&names[keyAt(i + 2 * kAhead)->index]);
        if (i + kAhead < count)
            __builtin_prefetch(names[keyAt(i + kAhead)->index] + depth * 6);
        SortKey *key = keyAt(i);
        const std::array<quint64, 2> words = chunks(names[key->index], key->size, depth);
        key->high = words[0];
        key->low = words[1];
    }
}

// Working memory of the sorts, kept from one sort to the next: a tally is sorted again at
// every refresh, and fresh pages for a large one cost as much as the sorting itself. One
// block (of at most kKeptBytes) is kept; sorts at the same time take blocks of their own.
class SortSpace {
public:
    static constexpr size_t kKeptBytes = size_t(128) << 20;

    explicit SortSpace(size_t bytes)
    {
        {
            Kept &kept = keptBlock();
            std::lock_guard lock(kept.mutex);
            if (kept.block && kept.bytes >= bytes) {
                m_block = std::move(kept.block);
                m_bytes = kept.bytes;
            }
        }
        if (!m_block) {
            // A large block in huge pages where the system offers them: the sort's passes
            // and the fetches of the runs that tie reach all over it.
            constexpr size_t kHugePage = size_t(2) << 20;
            if (bytes >= 2 * kHugePage) {
                const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
                m_block.reset(static_cast<std::byte *>(std::aligned_alloc(kHugePage, rounded)));
                if (m_block) {
                    ::madvise(m_block.get(), rounded, MADV_HUGEPAGE);
                    m_bytes = rounded;
                }
            }
            if (!m_block) {
                m_block.reset(static_cast<std::byte *>(std::malloc(bytes)));
                m_bytes = bytes;
            }
            if (!m_block)
                throw std::bad_alloc();
        }
    }
    SortSpace(const SortSpace &) = delete;
    SortSpace &operator=(const SortSpace &) = delete;
    ~SortSpace()
    {
        if (m_bytes > kKeptBytes)
            return;
        Block smaller;
        Kept &kept = keptBlock();
        std::lock_guard lock(kept.mutex);
        if (!kept.block || kept.bytes < m_bytes) {
            smaller = std::move(kept.block);
            kept.block = std::move(m_block);
            kept.bytes = m_bytes;
        }
    }
    // The block as objects of T from `offset` bytes on (a multiple of T's alignment).
    template <typename T>
    T *at(size_t offset)
    {
        return reinterpret_cast<T *>(m_block.get() + offset);
    }

private:
    struct Free {
        void operator()(std::byte *block) const { std::free(block); }
    };
    using Block = std::unique_ptr<std::byte, Free>;
    Block m_block;
    size_t m_bytes = 0;
    struct Kept {
        std::mutex mutex;
        Block block;
        size_t bytes = 0;
    };
    // Made at the first sort, never destroyed (a sort may run while the program exits).
    static Kept &keptBlock()
    {
        static Kept *kept = new Kept;
        return *kept;
    }
};

// Orders keys that carry level `level` of their names and all share the levels before it.
// `bits`, when given, are the differing bits of all n keys at that level. `scratch` holds n
// keys (it may be null when n < kRadixMinimum).
void sortKeysAt(SortKey *keys, size_t n, const QChar *const *names, bool stable, qsizetype level, const KeyBits *bits,
                SortKey *scratch)
{
    struct Range {
        size_t begin;
        size_t end;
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
    if (n < 2)
        return;
    // Names that all begin alike ("answer 1", "answer 2", ...) tie over whole levels.
    // Those levels are passed over for every key at once, in the order the keys were
    // made (mostly the names' order in memory), instead of run by run once the sort has
    // scattered them.
    qsizetype filled = level;
    while ((keys[0].low & kLastUnitMask) != 0) {
        const quint64 high0 = keys[0].high;
        const quint64 low0 = keys[0].low;
        if (!std::all_of(keys, keys + n, [&](const SortKey &key) { return key.high == high0 && key.low == low0; }))
            break;
        ++filled;
        bits = nullptr;
        fillLevel(0, n, n, [keys](size_t i) { return keys + i; }, names, filled);
    }
    // The ranges to order, a level at a time: all keys first, then the runs that tie at a
    // level, told apart by the next (names that go on past it). A level's runs are filled
    // in one after another, the fetches of their scattered names running ahead across
    // runs, and each is ordered while its keys are at hand.
    std::vector<Range> batch{{0, n}};
    std::vector<Range> next;
    std::vector<quint32> positions; // of the batch's keys, in order
    for (qsizetype depth = filled; !batch.empty(); ++depth) {
        const bool fill = depth > filled;
        if (fill) {
            positions.clear();
            for (const Range &range : batch) {
                for (size_t p = range.begin; p < range.end; ++p)
                    positions.push_back(quint32(p));
            }
        }
        const auto keyAt = [keys, &positions](size_t i) { return keys + positions[i]; };
        size_t done = 0;
        next.clear();
        for (const Range &range : batch) {
            SortKey *first = keys + range.begin;
            SortKey *last = keys + range.end;
            if (fill) {
                fillLevel(done, done + size_t(last - first), positions.size(), keyAt, names, depth);
                done += size_t(last - first);
            }
            // Long shared beginnings are often in order already.
            if (!std::is_sorted(first, last, before)) {
                if (last - first < kRadixMinimum) {
                    std::sort(first, last, before);
                } else {
                    KeyBits rangeBits;
                    if (bits && !fill) {
                        rangeBits = *bits;
                    } else {
                        for (const SortKey *key = first; key < last; ++key)
                            rangeBits.add(*key);
                    }
                    radixSort(first, scratch + range.begin, size_t(last - first), rangeBits, true);
                }
            }
            for (SortKey *run = first; run < last;) {
                SortKey *end = run + 1;
                while (end < last && end->count == run->count && end->high == run->high && end->low == run->low)
                    ++end;
                if (end - run > 1 && (run->low & kLastUnitMask) != 0)
                    next.push_back({size_t(run - keys), size_t(end - keys)});
                run = end;
            }
        }
        batch.swap(next);
    }
}

} // namespace

OLResults::SortKey OLResults::sortKey(qint64 count, const QString &canonicalName, qsizetype index)
{
    const qint32 size = qint32(canonicalName.size());
    const std::array<quint64, 2> words = chunks(canonicalName.constData(), size, 0);
    return SortKey{count, words[0], words[1], qint32(index), size};
}

void OLResults::sortKeys(std::vector<SortKey> &keys, const QChar *const *names, bool stable)
{
    const size_t n = keys.size();
    std::optional<SortSpace> space;
    if (n >= size_t(kRadixMinimum))
        space.emplace(n * sizeof(SortKey));
    sortKeysAt(keys.data(), n, names, stable, 0, nullptr, space ? space->at<SortKey>(0) : nullptr);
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
    const size_t n = size_t(m_results.size());
    if (n < 2)
        return;
    // One block: the keys, as many keys' scratch space (which takes the rows in their new
    // order after the sort) and the keys' names.
    static_assert(sizeof(SortKey) >= sizeof(std::shared_ptr<OLResult>) && alignof(SortKey) >= alignof(std::shared_ptr<OLResult>));
    SortSpace space(n * (2 * sizeof(SortKey) + sizeof(const QChar *)));
    SortKey *keys = space.at<SortKey>(0);
    SortKey *scratch = space.at<SortKey>(n * sizeof(SortKey));
    const QChar **names = space.at<const QChar *>(2 * n * sizeof(SortKey));
    // Keys point at the rows' own names where those are canonical already (nearly always):
    // copies would write every name's reference count, and again when they go.
    std::deque<QString> canonicalNames; // never moves a name while keys point into it
    const QString none;
    // While every name begins as the first does (as most do), each key takes its second
    // level while the name is at hand, with no second trip to every name; the first key
    // that begins otherwise puts the keys before it back to the shared first level.
    qsizetype level = 1;
    std::array<quint64, 2> firstLevel{0, 0};
    KeyBits bits;
    // Each row is fetched well ahead, its name's text half as far (by then the row is in).
    constexpr size_t kAhead = 8;
    const std::shared_ptr<OLResult> *rows = m_results.constData();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && rows[i + kAhead])
            __builtin_prefetch(rows[i + kAhead].get());
        if (i + kAhead / 2 < n && rows[i + kAhead / 2])
            __builtin_prefetch(rows[i + kAhead / 2]->name().constData());
        const std::shared_ptr<OLResult> &result = rows[i];
        const QString *name = &none;
        qint64 count = std::numeric_limits<qint64>::min();
        if (result) {
            count = result->count();
            name = &result->name();
            if (!isPlainlyCanonical(*name)) {
                canonicalNames.push_back(canonicalForm(*name));
                name = &canonicalNames.back();
            }
        }
        names[i] = name->constData();
        SortKey &key = keys[i];
        key = sortKey(count, *name, qsizetype(i));
        if (level == 1) {
            const std::array<quint64, 2> words{key.high, key.low};
            if (i == 0) {
                firstLevel = words;
                if ((words[1] & kLastUnitMask) == 0)
                    level = 0;
            } else if (words != firstLevel) {
                bits = KeyBits();
                for (size_t j = 0; j < i; ++j) {
                    keys[j].high = firstLevel[0];
                    keys[j].low = firstLevel[1];
                    bits.add(keys[j]);
                }
                level = 0;
            }
            if (level == 1) {
                const std::array<quint64, 2> second = chunks(names[i], key.size, 1);
                key.high = second[0];
                key.low = second[1];
            }
        }
        bits.add(key);
    }
    // Stable: rows of equal count and name keep their order (they may differ otherwise).
    sortKeysAt(keys, n, names, true, level, &bits, scratch);
    // The rows are moved, not copied (a copy writes the row's shared count), from a list of
    // our own (one shared with other results is copied first), in their new order into the
    // scratch space and back.
    std::shared_ptr<OLResult> *from = m_results.data();
    std::shared_ptr<OLResult> *ordered = space.at<std::shared_ptr<OLResult>>(n * sizeof(SortKey));
    constexpr size_t kAheadSorted = 16;
    for (size_t k = 0; k < n; ++k) {
        if (k + kAheadSorted < n)
            __builtin_prefetch(from + keys[k + kAheadSorted].index);
        std::construct_at(ordered + k, std::move(from[keys[k].index]));
    }
    for (size_t k = 0; k < n; ++k) {
        from[k] = std::move(ordered[k]);
        std::destroy_at(ordered + k);
    }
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
