#pragma once

#include <QString>
#include <QtGlobal>

#include <cstring>
#include <vector>

// The counting table of one tally: open addressing with linear probing over small slots
// (a hash tag and an entry index), the entries in one vector in the order they were
// first seen. Nothing is allocated per entry, and a lookup touches the slot array and
// only the entries whose hash tag matches.
template <typename Entry> // Entry has a member `quint64 hash`
class OLTallyTable {
public:
    explicit OLTallyTable(qsizetype expected = 0)
    {
        m_entries.reserve(size_t(expected));
        qsizetype capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.assign(size_t(capacity), Slot{});
        m_mask = size_t(capacity - 1);
    }

    // The entry whose hash is `hash` and for which equal(entry) holds; made with make()
    // when there is none.
    template <typename Equal, typename Make>
    Entry &findOrInsert(quint64 hash, Equal equal, Make make)
    {
        const quint32 tag = quint32(hash >> 32);
        for (size_t i = size_t(hash) & m_mask;; i = (i + 1) & m_mask) {
            Slot &slot = m_slots[i];
            if (slot.index == 0) {
                m_entries.push_back(make());
                slot = {tag, quint32(m_entries.size())};
                if (m_entries.size() * 2 > m_slots.size()) {
                    grow();
                }
                return m_entries.back();
            }
            if (slot.tag == tag) {
                Entry &entry = m_entries[slot.index - 1];
                if (entry.hash == hash && equal(entry))
                    return entry;
            }
        }
    }

    std::vector<Entry> &entries() { return m_entries; }
    const std::vector<Entry> &entries() const { return m_entries; }

private:
    struct Slot {
        quint32 tag = 0;
        quint32 index = 0; // entry index + 1; 0 is an empty slot
    };

    void grow()
    {
        std::vector<Slot> grown(m_slots.size() * 2);
        const size_t mask = grown.size() - 1;
        for (size_t e = 0; e < m_entries.size(); ++e) {
            const quint64 hash = m_entries[e].hash;
            size_t i = size_t(hash) & mask;
            while (grown[i].index != 0)
                i = (i + 1) & mask;
            grown[i] = {quint32(hash >> 32), quint32(e + 1)};
        }
        m_slots.swap(grown);
        m_mask = mask;
    }

    std::vector<Slot> m_slots;
    std::vector<Entry> m_entries;
    size_t m_mask = 0;
};

namespace OLTally {

inline quint64 mix(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// A hash of the text's UTF-16 units, eight bytes at a time.
inline quint64 hashText(const QChar *data, qsizetype size)
{
    const char *p = reinterpret_cast<const char *>(data);
    size_t bytes = size_t(size) * 2;
    quint64 h = 0x9E3779B97F4A7C15ULL ^ (quint64(bytes) * 0xbf58476d1ce4e5b9ULL);
    while (bytes >= 8) {
        quint64 word;
        std::memcpy(&word, p, 8);
        h = (h ^ word) * 0x94d049bb133111ebULL;
        h ^= h >> 29;
        p += 8;
        bytes -= 8;
    }
    if (bytes > 0) {
        quint64 word = 0;
        std::memcpy(&word, p, bytes);
        h = (h ^ word) * 0x94d049bb133111ebULL;
    }
    return mix(h);
}

inline quint64 hashText(const QString &text) { return hashText(text.constData(), text.size()); }

inline bool sameText(const QString &a, const QString &b)
{
    return a.size() == b.size() && std::memcmp(a.constData(), b.constData(), size_t(a.size()) * 2) == 0;
}

// The unit with ASCII "a" to "z" made capitals; every other unit as it is.
inline char16_t asciiUpper(char16_t u) { return (u >= u'a' && u <= u'z') ? char16_t(u - 0x20) : u; }

// hashText and sameText with ASCII letter case ignored (only ASCII letters fold: texts
// equal this way have equal upper-case forms, since upper-casing goes unit by unit).
inline quint64 hashTextIgnoringAsciiCase(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    quint64 h = 0x9E3779B97F4A7C15ULL ^ (quint64(n) * 2 * 0xbf58476d1ce4e5b9ULL);
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        const quint64 word = quint64(asciiUpper(p[i])) | quint64(asciiUpper(p[i + 1])) << 16 | quint64(asciiUpper(p[i + 2])) << 32
                             | quint64(asciiUpper(p[i + 3])) << 48;
        h = (h ^ word) * 0x94d049bb133111ebULL;
        h ^= h >> 29;
    }
    if (i < n) {
        quint64 word = 0;
        for (int shift = 0; i < n; ++i, shift += 16)
            word |= quint64(asciiUpper(p[i])) << shift;
        h = (h ^ word) * 0x94d049bb133111ebULL;
    }
    return mix(h);
}

inline bool sameTextIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (pa[i] != pb[i] && asciiUpper(pa[i]) != asciiUpper(pb[i]))
            return false;
    }
    return true;
}

} // namespace OLTally
