#pragma once

#include "BVDataObjects/DataObjects/Responses/OLResponse.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// A question's stored responses, one per device. A large event holds one entry per
// participant in every polled question, so the table keeps the responses' values (device
// ID, text, point) rather than one object per device, and counts the devices holding each
// distinct text as responses come and go: each distinct text is held once, a device's
// entry holds only its number, and a tally walks the distinct texts instead of every
// device. value() hands out a new OLResponse with the stored values; changing that object
// leaves the table as it is (store it again to change the table).
class OLResponseTable {
    // One device: its ID, the index of its text and its hash (the low half).
    struct DeviceEntry {
        QString deviceId;
        quint32 textIndex = 0;
        quint32 hash = 0;
    };

public:
    // One stored response as the table holds it; valid until the table changes.
    class Entry {
    public:
        const QString &deviceId() const { return *m_deviceId; }
        const QString &response() const { return *m_response; }
        std::optional<OLPoint> pointResponse() const;
        std::shared_ptr<OLResponse> toResponse() const;

        // Lets loops written for a map of response objects read `entry->response()`.
        const Entry *operator->() const { return this; }
        explicit operator bool() const { return true; }

    private:
        friend class OLResponseTable;
        Entry(const QString *deviceId, const QString *response, const OLResponseTable *table)
            : m_deviceId(deviceId), m_response(response), m_table(table)
        {}
        const QString *m_deviceId;
        const QString *m_response;
        const OLResponseTable *m_table;
    };

    // A distinct stored text and the number of devices holding it.
    struct TextCount {
        QString text;
        qint64 count = 0; // 0 marks a freed place, which TextCounts skips
    };

    // The distinct stored texts, each with its count (never 0), in no particular order.
    class TextCounts {
    public:
        class const_iterator {
        public:
            const QString &key() const { return m_it->text; }
            qint64 value() const { return m_it->count; }
            const TextCount *operator->() const { return &*m_it; }
            const TextCount &operator*() const { return *m_it; }
            const_iterator &operator++()
            {
                ++m_it;
                skipFreed();
                return *this;
            }
            bool operator==(const const_iterator &other) const { return m_it == other.m_it; }
            bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

        private:
            friend class TextCounts;
            using Base = std::vector<TextCount>::const_iterator;
            const_iterator(Base it, Base end) : m_it(it), m_end(end) { skipFreed(); }
            void skipFreed()
            {
                while (m_it != m_end && m_it->count == 0)
                    ++m_it;
            }
            Base m_it;
            Base m_end;
        };

        qsizetype size() const { return m_size; }
        bool isEmpty() const { return m_size == 0; }
        const_iterator begin() const { return const_iterator(m_texts->cbegin(), m_texts->cend()); }
        const_iterator end() const { return const_iterator(m_texts->cend(), m_texts->cend()); }
        const_iterator cbegin() const { return begin(); }
        const_iterator cend() const { return end(); }

    private:
        friend class OLResponseTable;
        TextCounts(const std::vector<TextCount> *texts, qsizetype size) : m_texts(texts), m_size(size) {}
        const std::vector<TextCount> *m_texts;
        qsizetype m_size;
    };

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qptrdiff;
        using value_type = Entry;
        using pointer = const Entry *;
        using reference = Entry;

        const QString &key() const { return m_it->deviceId; }
        Entry value() const { return Entry(&m_it->deviceId, &m_table->m_texts[m_it->textIndex].text, m_table); }
        Entry operator*() const { return value(); }
        Entry operator->() const { return value(); }
        const_iterator &operator++()
        {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator &other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator &other) const { return m_it != other.m_it; }

    private:
        friend class OLResponseTable;
        using Base = std::deque<DeviceEntry>::const_iterator;
        const_iterator(Base it, const OLResponseTable *table) : m_it(it), m_table(table) {}
        Base m_it;
        const OLResponseTable *m_table;
    };

    OLResponseTable() = default;
    // From a map of response objects (each stored under its key; null entries are dropped).
    OLResponseTable(const QHash<QString, std::shared_ptr<OLResponse>> &responses); // NOLINT: implicit on purpose

    qsizetype size() const { return qsizetype(m_devices.size()); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return m_devices.empty(); }
    bool contains(const QString &deviceId) const { return find(deviceId) != kNone; }
    // In the order the devices first answered (a removal moves the last device into the gap).
    QStringList keys() const;
    // A new response object with the values stored for the device; null when it has none.
    std::shared_ptr<OLResponse> value(const QString &deviceId) const;

    // Stores the response's values under its device ID (under `deviceId` for the second
    // form), replacing that device's earlier response. A null response is ignored.
    void insert(const OLResponse &response);
    void insert(const QString &deviceId, const OLResponse &response);
    void insert(const std::shared_ptr<OLResponse> &response);
    void insert(const QString &deviceId, const std::shared_ptr<OLResponse> &response);
    // Stores a text response without making an object.
    void insertText(const QString &deviceId, const QString &text);
    bool remove(const QString &deviceId);
    void clear();
    void reserve(qsizetype size);

    const_iterator begin() const { return const_iterator(m_devices.cbegin(), this); }
    const_iterator end() const { return const_iterator(m_devices.cend(), this); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    TextCounts textCounts() const { return TextCounts(&m_texts, m_textIndex.size()); }
    // The points of the point responses by device.
    const QHash<QString, OLPoint> &points() const { return m_points; }

    QHash<QString, std::shared_ptr<OLResponse>> toHash() const;

private:
    static constexpr quint32 kNone = ~quint32(0);
    // A device's place in m_slots: the index of its entry and the low half of its hash, so
    // that a probe reads no other device's ID unless the hashes agree.
    struct Slot {
        quint32 entry = kNone;
        quint32 hash = 0;
    };

    quint32 hashOf(const QString &deviceId) const;
    // The index of the device's entry, or kNone.
    quint32 find(const QString &deviceId) const;
    // The same, and the device's slot or else the free slot where it would go.
    quint32 find(const QString &deviceId, quint32 hash, size_t *slot) const;
    void growSlots(size_t minimumSlots);
    void removeEntry(size_t slot);
    // The text's index, counted once more.
    quint32 counted(const QString &text);
    void storeText(const QString &deviceId, const QString &text);
    void uncount(quint32 index);

    // The devices in blocks (no doubled array's unused half), found through an
    // open-addressing index (linear probing, at most four fifths full): a hundred thousand
    // answers cost an entry and a slot each, not a hash node, and growing the index reads
    // no device ID again.
    std::deque<DeviceEntry> m_devices;
    std::vector<Slot> m_slots;
    // The distinct texts by index (freed places are used again) and their indexes by text.
    std::vector<TextCount> m_texts;
    QHash<QString, quint32> m_textIndex;
    std::vector<quint32> m_freeTexts;
    // Recently counted texts by length and first character: a poll's few texts (one or two
    // keys) come over and over, and are found here without hashing. A guess, checked by
    // content; emptied when a text's place is freed.
    static constexpr size_t kRecentTexts = 16;
    std::array<quint32, kRecentTexts> m_recentTexts = emptyRecentTexts();
    static constexpr std::array<quint32, kRecentTexts> emptyRecentTexts()
    {
        std::array<quint32, kRecentTexts> none{};
        none.fill(kNone);
        return none;
    }
    // Only point (hot-spot) responses have an entry here.
    QHash<QString, OLPoint> m_points;
};
