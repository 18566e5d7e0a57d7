#pragma once

#include "BVDataObjects/DataObjects/Results/OLResult.h"

#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The tally of one question: the total against which each row is measured and the rows
// in display order. Trimmed and paged results share their row objects with the results
// they came from; copy() makes new rows.
class OLResults {
public:
    OLResults() = default;
    OLResults(const OLResults &) = delete;
    OLResults &operator=(const OLResults &) = delete;
    virtual ~OLResults();

    qint64 responseCount() const { return m_responseCount; }
    void setResponseCount(qint64 count) { m_responseCount = count; }
    const QList<std::shared_ptr<OLResult>> &results() const { return m_results; }
    QList<std::shared_ptr<OLResult>> &results() { return m_results; }
    void setResults(const QList<std::shared_ptr<OLResult>> &results) { m_results = results; }
    bool initial() const { return m_initial; }
    void setInitial(bool initial) { m_initial = initial; }

    // Larger count first; equal counts by name in ascending order of code points after
    // canonical composition; stable.
    virtual void sort();
    // The first `limit` rows (the same row objects) with this response count and flag; a
    // negative limit counts as 0.
    virtual std::shared_ptr<OLResults> trimmed(qint64 limit) const;
    // The rows of page `pageIndex` of `pageSize` rows (the same row objects); empty for a
    // page that starts at or beyond the end, and for a negative index or size.
    virtual QList<std::shared_ptr<OLResult>> subResults(qint64 pageIndex, qint64 pageSize) const;
    // The largest share count ÷ responseCount of any row; 0 without rows, and a share over a
    // response count of 0 counts as 0.
    virtual double maxValue() const;
    // A deep copy: new rows, nothing shared.
    virtual std::shared_ptr<OLResults> copy() const;

    // {"responseCount", "results"}; both are required. `initial` has no JSON form, so
    // decoded results are never initial.
    static std::shared_ptr<OLResults> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;

    // Orders two texts by their Unicode code points (QString's own comparison orders
    // UTF-16 units, which puts characters above U+FFFF before U+E000...U+FFFF). Gives a
    // negative number, 0 or a positive number.
    static int compareByCodePoints(const QString &a, const QString &b);
    // The text in canonical composition (NFC); texts that cannot change are returned as
    // they are without the cost of normalising.
    static QString canonicalForm(const QString &text);
    // True when canonicalForm() gives the text unchanged without looking further.
    static bool isPlainlyCanonical(const QString &text);

    // A row's place in the order of sort(), for sortKeys(): its count, six code units of
    // its name (filled in level by level), the name's length and the row's index.
    struct SortKey {
        qint64 count;
        quint64 high;
        quint64 low;
        qint32 index;
        qint32 size;
    };
    // With the first level of the name (in canonical form) filled in, while it is at hand.
    static SortKey sortKey(qint64 count, const QString &canonicalName, qsizetype index);
    // Orders the keys as sort() orders rows: larger count first, then the names by code
    // points. It sorts on six code units of the names at a time, kept in the keys, and
    // moves on to the next six only within runs that still tie, so comparisons are
    // integer ones and each name is read once per level where it matters. `names[i]` is
    // the text of the key with index i (as given to sortKey(); it must outlive the sort).
    // The keys come in the order of their indexes; `stable` keeps that order for keys that
    // tie in count and name.
    static void sortKeys(std::vector<SortKey> &keys, const QChar *const *names, bool stable);

    // Appends new rows to a row list in blocks: one allocation holds up to kRowBlock rows
    // and each row's pointer shares the block's. Trimmed results keep only the blocks of
    // the rows they hold.
    class RowBlocks {
    public:
        static constexpr qsizetype kRowBlock = 64;
        // `expected`: how many rows will be appended (blocks are not made larger).
        RowBlocks(QList<std::shared_ptr<OLResult>> &rows, qsizetype expected);
        OLResult &append();

    private:
        QList<std::shared_ptr<OLResult>> &m_rows;
        qsizetype m_remaining;
        std::shared_ptr<OLResult[]> m_block;
        qsizetype m_used = 0;
        qsizetype m_size = 0;
    };

private:
    qint64 m_responseCount = 0;
    QList<std::shared_ptr<OLResult>> m_results;
    bool m_initial = false;
};
