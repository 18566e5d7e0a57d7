#pragma once

#include "BVDataObjects/DataObjects/Responses/OLResponse.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// A question's stored responses, one per device. A large event holds one entry per
// participant in every polled question, so the table keeps the responses' values (device
// ID, text, point) rather than one object per device, and counts the devices holding each
// distinct text as responses come and go: each distinct text is held once, a device's
// entry holds only its number, and a tally walks the distinct texts instead of every
// device. value() hands out a new OLResponse with the
// stored values; changing that object leaves the table as it is (store it again to change
// the table).
class OLResponseTable {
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

    // A distinct stored text and the number of devices holding it (never 0).
    struct TextCount {
        qint64 count = 0;
        quint32 index = 0; // its place in the table's list of texts
    };

    class const_iterator {
    public:
        using Base = QHash<QString, quint32>::const_iterator;
        using iterator_category = std::forward_iterator_tag;
        using difference_type = qptrdiff;
        using value_type = Entry;
        using pointer = const Entry *;
        using reference = Entry;

        const QString &key() const { return m_it.key(); }
        Entry value() const { return Entry(&m_it.key(), &m_table->m_textByIndex[m_it.value()], m_table); }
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
        const_iterator(Base it, const OLResponseTable *table) : m_it(it), m_table(table) {}
        Base m_it;
        const OLResponseTable *m_table;
    };

    OLResponseTable() = default;
    // From a map of response objects (each stored under its key; null entries are dropped).
    OLResponseTable(const QHash<QString, std::shared_ptr<OLResponse>> &responses); // NOLINT: implicit on purpose

    qsizetype size() const { return m_texts.size(); }
    qsizetype count() const { return m_texts.size(); }
    bool isEmpty() const { return m_texts.isEmpty(); }
    bool contains(const QString &deviceId) const { return m_texts.contains(deviceId); }
    QStringList keys() const { return m_texts.keys(); }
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
    void reserve(qsizetype size) { m_texts.reserve(size); }

    const_iterator begin() const { return const_iterator(m_texts.cbegin(), this); }
    const_iterator end() const { return const_iterator(m_texts.cend(), this); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // Each distinct stored text with the number of devices holding it, and the points of
    // the point responses by device.
    const QHash<QString, TextCount> &textCounts() const { return m_textCounts; }
    const QHash<QString, OLPoint> &points() const { return m_points; }

    QHash<QString, std::shared_ptr<OLResponse>> toHash() const;

private:
    // The text's index, counted once more.
    quint32 counted(const QString &text);
    void storeText(const QString &deviceId, const QString &text);
    void uncount(quint32 index);

    // Device to the index of its text in m_textByIndex; freed indexes are used again.
    QHash<QString, quint32> m_texts;
    QHash<QString, TextCount> m_textCounts;
    std::vector<QString> m_textByIndex;
    std::vector<quint32> m_freeIndexes;
    // Only point (hot-spot) responses have an entry here.
    QHash<QString, OLPoint> m_points;
};
