/*
 * Sizes words by their count and places them one by one on a spiral round the picture's centre,
 * highest count first, then paints them. layOut sorts the words, takes the largest font from
 * maxFontSize, and walks a word outwards until its box meets no box held in PlacedBoxes and lies
 * inside the picture; a closing zoom enlarges a cloud that came out small. The results are written
 * into the word objects themselves, and draw reads them back with the zoom and offset, so it must
 * follow layOut and needs a painter whose y axis points up.
 */
#include "BVCharts/WordCloud/OLWordCloudLayout.h"

#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVCharts/Charts/OLChartFonts.h"
#include "BVDataObjects/Extensions/OLColor.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace {
// The boxes of each occupied cell of a sparse grid: open addressing from the cell to the
// head of its list, the lists' links in two flat arrays (no allocation per cell).
class CellLists {
public:
    // Linear probing: a stored key lies in the unbroken run of used slots from its hash position,
    // so the first empty slot proves it absent. This holds because slots are never emptied.
    int head(quint64 key) const
    {
        if (m_slots.empty())
            return -1;
        for (size_t i = slotOf(key);; i = (i + 1) & m_mask) {
            const Slot &slot = m_slots[i];
            if (slot.key == key)
                return slot.head;
            if (slot.key == kEmpty)
                return -1;
        }
    }
    int next(int link) const { return m_next[size_t(link)]; }
    int box(int link) const { return m_box[size_t(link)]; }

    void add(quint64 key, int box)
    {
        // Keeps at least half the slots empty, without which the probing loops might not end; 1024
        // slots grow when a 513th cell would enter. It also makes the first table, as an empty one
        // has no slot to search.
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        size_t i = slotOf(key);
        while (m_slots[i].key != key && m_slots[i].key != kEmpty)
            i = (i + 1) & m_mask;
        Slot &slot = m_slots[i];
        if (slot.key == kEmpty) {
            slot.key = key;
            ++m_used;
        }
        m_next.push_back(slot.head);
        m_box.push_back(box);
        slot.head = int(m_box.size() - 1);
    }

private:
    // Cannot collide with a real key: fineKey packs two cell numbers that stay far below 32 bits.
    static constexpr quint64 kEmpty = ~quint64(0);
    struct Slot {
        quint64 key = kEmpty;
        int head = -1;
    };

    // Folds the column, held in the upper half of the key, into the low bits that the mask keeps;
    // the bare key would be placed by its row alone.
    size_t slotOf(quint64 key) const
    {
        key ^= key >> 33;
        key *= 0xff51afd7ed558ccdULL;
        key ^= key >> 33;
        return size_t(key) & m_mask;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        // The size stays a power of two, which the mask needs. Links are indexes into the flat
        // arrays, so the lists survive the move of their heads.
        m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
        m_mask = m_slots.size() - 1;
        for (const Slot &slot : old) {
            if (slot.key == kEmpty)
                continue;
            size_t i = slotOf(slot.key);
            while (m_slots[i].key != kEmpty)
                i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_used = 0;
    std::vector<int> m_next;
    std::vector<int> m_box;
};

// Placed boxes by grid cell, so that one overlap test looks only at the boxes
// near the candidate; the answer is the same as a scan over every placed box.
// Two grids: 64-point cells for the big words, and cells near the size of the
// smallest words for those, kept sparse, so that a tail of thousands of tied
// small words does not pile into a few big cells.
class PlacedBoxes {
public:
    // The cell counts come first and the cell width is fitted to them: 1000 points make 16 columns
    // of 62.5. The fine cell is bounded below so that there are about 4 million cells along an
    // axis at most, and above by the big cell.
    PlacedBoxes(double width, double height, double smallCell)
        : m_columns(std::clamp(int(std::ceil(width / kCell)), 1, 4096)),
          m_rows(std::clamp(int(std::ceil(height / kCell)), 1, 4096)), m_cellWidth(width / m_columns),
          m_cellHeight(height / m_rows), m_cells(size_t(m_columns) * size_t(m_rows)),
          m_fine(std::clamp(smallCell, std::max(width, height) / double(1 << 22), kCell)),
          m_fineColumns(std::max(1.0, std::ceil(width / m_fine))), m_fineRows(std::max(1.0, std::ceil(height / m_fine)))
    {}

    bool overlapsAny(const QRectF &box) const
    {
        int c0, c1, r0, r1;
        if (cellRange(box, c0, c1, r0, r1)) {
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    for (int index : m_cells[size_t(r) * size_t(m_columns) + size_t(c)])
                        if (overlap(m_boxes[size_t(index)], box))
                            return true;
        }
        if (m_fineBoxes.empty())
            return false;
        qint64 x0, x1, y0, y1;
        // Off the grid no placed box can be met, since layOut adds just those boxes that lie
        // inside the picture.
        if (!fineRange(box, x0, x1, y0, y1))
            return false;
        // Scanning the list is cheaper when the box covers more cells than there are small boxes:
        // 300 × 100 from the origin with cells of 10 covers 31 × 11 = 341 cells.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > qint64(m_fineBoxes.size())) {
            for (const QRectF &placed : m_fineBoxes)
                if (overlap(placed, box))
                    return true;
            return false;
        }
        for (qint64 y = y0; y <= y1; ++y) {
            for (qint64 x = x0; x <= x1; ++x) {
                for (int link = m_fineCells.head(fineKey(x, y)); link >= 0; link = m_fineCells.next(link))
                    if (overlap(m_fineBoxes[size_t(m_fineCells.box(link))], box))
                        return true;
            }
        }
        return false;
    }

    void add(const QRectF &box)
    {
        qint64 x0, x1, y0, y1;
        // A box goes into one of the two grids, the fine one if it covers at most 16 cells there.
        // With cells of 20, a 50 × 18 box at (5, 5) covers columns 0 to 2 and rows 0 to 1, six
        // cells.
        if (fineRange(box, x0, x1, y0, y1) && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxFineCellsPerBox) {
            const int index = int(m_fineBoxes.size());
            m_fineBoxes.push_back(box);
            for (qint64 y = y0; y <= y1; ++y)
                for (qint64 x = x0; x <= x1; ++x)
                    m_fineCells.add(fineKey(x, y), index);
            return;
        }
        const int index = int(m_boxes.size());
        m_boxes.push_back(box);
        int c0, c1, r0, r1;
        if (!cellRange(box, c0, c1, r0, r1))
            return;
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                m_cells[size_t(r) * size_t(m_columns) + size_t(c)].push_back(index);
    }

    // An intersection of positive area.
    static bool overlap(const QRectF &a, const QRectF &b)
    {
        // Strict comparisons let boxes share an edge without overlapping.
        return std::max(a.left(), b.left()) < std::min(a.right(), b.right())
               && std::max(a.top(), b.top()) < std::min(a.bottom(), b.bottom());
    }

private:
    static constexpr double kCell = 64.0;
    static constexpr qint64 kMaxFineCellsPerBox = 16;

    bool cellRange(const QRectF &box, int &c0, int &c1, int &r0, int &r1) const
    {
        const double left = std::floor(box.left() / m_cellWidth);
        const double right = std::floor(box.right() / m_cellWidth);
        const double bottom = std::floor(box.top() / m_cellHeight); // QRectF top() is the smaller y
        const double top = std::floor(box.bottom() / m_cellHeight);
        // Written as negations so that NaN is refused too. Clamping happens in double before the
        // conversion to int, because the spiral can carry a box far outside; it also puts a box
        // ending exactly at the picture's edge into the last cell.
        if (!(right >= 0.0) || !(top >= 0.0) || !(left < m_columns) || !(bottom < m_rows))
            return false;
        c0 = int(std::max(0.0, left));
        c1 = int(std::min(double(m_columns - 1), right));
        r0 = int(std::max(0.0, bottom));
        r1 = int(std::min(double(m_rows - 1), top));
        return true;
    }

    bool fineRange(const QRectF &box, qint64 &x0, qint64 &x1, qint64 &y0, qint64 &y1) const
    {
        const double left = std::floor(box.left() / m_fine);
        const double right = std::floor(box.right() / m_fine);
        const double bottom = std::floor(box.top() / m_fine);
        const double top = std::floor(box.bottom() / m_fine);
        if (!(right >= 0.0) || !(top >= 0.0) || !(left < m_fineColumns) || !(bottom < m_fineRows))
            return false;
        x0 = qint64(std::max(0.0, left));
        x1 = qint64(std::min(m_fineColumns - 1, right));
        y0 = qint64(std::max(0.0, bottom));
        y1 = qint64(std::min(m_fineRows - 1, top));
        return true;
    }

    static quint64 fineKey(qint64 x, qint64 y) { return (quint64(x) << 32) | quint64(y); }

    // The constructor works out later members from earlier ones, so the order from m_columns to
    // m_fineRows matters.
    int m_columns;
    int m_rows;
    double m_cellWidth;
    double m_cellHeight;
    std::vector<std::vector<int>> m_cells;
    std::vector<QRectF> m_boxes;
    double m_fine;
    double m_fineColumns;
    double m_fineRows;
    CellLists m_fineCells;
    std::vector<QRectF> m_fineBoxes;
};

QColor paletteColor(const QList<QColor> &palette, qsizetype position)
{
    if (palette.isEmpty())
        return QColor(0, 0, 0);
    return palette.at(position % palette.size());
}

QColor wordColor(const OLWordCloudLayout::Options &options, const OLWordCloudWord &word, qsizetype position)
{
    switch (options.colorType) {
    case OLChartColorType::correctIncorrect:
        if (!options.hasCorrectAnswers)
            return OLColor::noValue();
        return word.isCorrect() ? OLColor::correct() : OLColor::incorrect();
    case OLChartColorType::defined:
        return paletteColor(options.definedColors, position);
    case OLChartColorType::correctOnly:
        return QColor(0, 0, 0);
    case OLChartColorType::scheme:
        break;
    }
    return paletteColor(options.schemeColors, position);
}

qint64 sizingCount(const OLWordCloudWord &word) { return std::max<qint64>(0, word.count()); }
} // namespace

double OLWordCloudLayout::nextRandom()
{
    // drand48's generator: x = (a x + c) mod 2^48 from its unseeded state, so
    // that every run of the program draws the same start angles.
    static std::mutex mutex;
    static quint64 state = 0x1234ABCD330EULL;
    constexpr quint64 a = 0x5DEECE66DULL;
    constexpr quint64 c = 0xBULL;
    constexpr quint64 mask = (quint64(1) << 48) - 1;
    std::lock_guard lock(mutex);
    // The product may overflow 64 bits, which does no harm: unsigned arithmetic wraps at 2^64 and
    // the mask keeps the low 48 bits. The value returned is at least 0 and below 1.
    state = (a * state + c) & mask;
    return double(state) / double(quint64(1) << 48);
}

namespace {
const QImage &measuringProbe()
{
    static const QImage probe = OLChartDrawing::makeCanvas(QSizeF(1, 1));
    return probe;
}
} // namespace

QSizeF OLWordCloudLayout::measureGlyphs(const QString &text, double pointSize, double widthLimit)
{
    return measureGlyphs(text, QFontMetricsF(OLChartFonts::tahoma(pointSize), &measuringProbe()), widthLimit);
}

QSizeF OLWordCloudLayout::measureGlyphs(const QString &text, const QFontMetricsF &metrics, double widthLimit)
{
    const QRectF bounds = metrics.tightBoundingRect(OLChartDrawing::singleLine(text));
    double width = bounds.width();
    if (widthLimit > 0.0)
        width = std::min(width, widthLimit);
    return {std::max(0.0, width), std::max(0.0, bounds.height())};
}

QList<std::shared_ptr<OLWordCloudWord>> OLWordCloudLayout::sortedWords(const WordMap &words)
{
    QList<std::shared_ptr<OLWordCloudWord>> sorted;
    sorted.reserve(words.size());
    for (auto it = words.cbegin(); it != words.cend(); ++it)
        if (it.value())
            sorted.append(it.value());
    // Equal counts fall back to the text, giving an order that does not hang on the map or on
    // std::sort being unstable.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        if (a->count() != b->count())
            return a->count() > b->count();
        return a->text() < b->text();
    });
    return sorted;
}

double OLWordCloudLayout::maxFontSize(const QList<std::shared_ptr<OLWordCloudWord>> &sortedWords, const QSizeF &size)
{
    if (sortedWords.isEmpty())
        return 0.0;
    // Walk the words that will be laid out: all up to position 100, then those
    // whose count equals that of position 100.
    qint64 threshold = 0;
    long double total = 0.0;
    std::shared_ptr<OLWordCloudWord> biggest;
    for (qsizetype i = 0; i < sortedWords.size(); ++i) {
        const auto &word = sortedWords.at(i);
        // Positions count from zero, so the cut is the count of the 101st word.
        if (i == 100)
            threshold = word->count();
        if (word->count() < threshold)
            break;
        total += sizingCount(*word);
        if (!biggest)
            biggest = word;
        else if (word->count() == biggest->count() && word->text().size() > biggest->text().size())
            biggest = word;
    }
    if (!biggest)
        return 0.0;

    const double W = size.width();
    const double H = size.height();
    const QSizeF measured = measureGlyphs(biggest->text(), 200.0, W);
    const double pw = measured.width() + 50.0;
    const double ph = measured.height() + 50.0;
    // The word with its margin of 50 should take at most 45 percent of the width and of the
    // height. If it measures 400 × 150 at 200 points, a 1000 × 500 picture gives rW = 450 / 1000 /
    // 0.45 = 1.0 and rH = 200 / 500 / 0.45 = 0.89.
    const double rW = pw / W / 0.45;
    const double rH = ph / H / 0.45;
    // The 1.0 keeps the font from passing 200 points.
    double ratio = std::max({rW, rH, 1.0});
    const double biggestCount = double(sizingCount(*biggest));
    // With every count zero the area ratio has no value and is left out.
    if (biggestCount > 0.0 && total > 0.0) {
        // Compares the word's share of the area with its share of the counts. Continuing the
        // example, 0.18 of the area against 10 of 100 answers gives 1.8, and so a font of 200 /
        // 1.8 = 111 points.
        const double rArea = (pw * ph / (W * H)) / (biggestCount / double(total));
        if (std::isfinite(rArea))
            ratio = std::max(ratio, rArea);
    }
    if (!std::isfinite(ratio) || ratio <= 0.0)
        return 0.0;
    return 200.0 / ratio;
}

OLWordCloudLayout::Result OLWordCloudLayout::layOut(const WordMap &words, const Options &options)
{
    Result result;
    const double W = options.size.width();
    const double H = options.size.height();
    if (words.isEmpty() || !OLChartDrawing::isDrawableSize(options.size))
        return result;
    const std::function<double()> random = options.random ? options.random : &OLWordCloudLayout::nextRandom;

    result.sortedWords = sortedWords(words);
    const auto &sorted = result.sortedWords;
    if (sorted.isEmpty())
        return result;
    result.maxFontSize = maxFontSize(sorted, options.size);
    const qint64 top = sizingCount(*sorted.first());
    // All counts zero: every word at the smallest size, never a division by zero.
    const double scale = top > 0 ? (result.maxFontSize - 6.0) / double(top) : 0.0;

    // Begins as a quarter of the picture, so its sides, used as divisors for the zoom, stay at
    // least half the picture's.
    QRectF extent(0.0, 0.0, W / 2.0, H / 2.0);
    // Half the diagonal, 500 for 800 × 600, is as far as the spiral goes for a box that is clear
    // of others but sticks out of the picture.
    const double limit = std::sqrt((W / 2.0) * (W / 2.0) + (H / 2.0) * (H / 2.0));
    const double aspect = W / H;
    // A box far enough out can no longer meet a placed box; the spiral stops there
    // even while it only moves on from overlaps.
    const double runaway = limit * std::max(1.0, 1.0 / std::min(1.0, aspect)) * 4.0 + W + H;
    // The words at positions 0 to 100 and every later word whose count equals
    // that of position 100 meet the count threshold.
    qint64 threshold = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i == 100)
            threshold = sorted.at(i)->count();
        if (sorted.at(i)->count() >= threshold)
            ++result.eligibleCount;
    }

    // The smallest boxes are near that of the last word that meets the threshold: the
    // fine grid's cells take its size.
    qsizetype last = 0;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        if (i > 100 && sorted.at(i)->count() < sorted.at(100)->count())
            break;
        last = i;
    }
    const double smallestFont = 6.0 + double(sizingCount(*sorted.at(last))) * scale;
    const QSizeF smallest = measureGlyphs(sorted.at(last)->text(), smallestFont, W);
    // Starts over so that the placing loop applies the same test as the one that filled
    // eligibleCount.
    threshold = 0;
    PlacedBoxes placed(W, H, std::max(smallest.width(), smallest.height()) + smallestFont / 4.0);
    // Words of one count share one size: the font and its metrics are made once per size
    // (every word tied at the cut is laid out, and they can be a hundred thousand).
    double metricsSize = -1.0;
    std::optional<QFontMetricsF> metrics;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        OLWordCloudWord &word = *sorted.at(i);
        if (i == 100)
            threshold = word.count();
        if (word.count() < threshold)
            continue;

        word.setColor(wordColor(options, word, i));
        // Sizes start at 6 points for count zero and reach maxFontSize at the top count: with 106
        // points and a top count of 50 the scale is 2, and a count of 10 gets 26 points.
        const double fs = 6.0 + double(sizingCount(word)) * scale;
        if (!metrics || fs != metricsSize) {
            metrics.emplace(OLChartFonts::tahoma(fs), &measuringProbe());
            metricsSize = fs;
        }
        const QSizeF measured = measureGlyphs(word.text(), *metrics, W);
        const QSizeF box(measured.width() + fs / 4.0, measured.height() + fs / 4.0);
        const QPointF start((W - box.width()) / 2.0, (H - box.height()) / 2.0);
        QRectF bounds(start, box);
        word.setBounds(bounds);
        word.setFontSize(fs);

        const double step = (i % 2 == 0) ? 1.0 : -1.0;
        double angle = 10.0 * random();
        double radius = 0.0;
        auto move = [&]() {
            radius += 1.0;
            angle += step;
            // Measured from the start each time, so rounding does not add up; x is stretched by
            // the aspect to give the spiral the picture's proportions.
            bounds.moveTopLeft(QPointF(start.x() + radius * std::cos(angle) * aspect, start.y() + radius * std::sin(angle)));
            ++result.spiralMoves;
        };

        bool ended = false;
        while (true) {
            // While it overlaps, a box may go on past limit as far as runaway; once clear but
            // outside the picture, it gives up beyond limit. A free place inside is taken at
            // whatever radius it turns up.
            if (i > 0 && placed.overlapsAny(bounds)) {
                move();
                if (radius > runaway) {
                    ended = true;
                    break;
                }
                continue;
            }
            if (bounds.left() >= 0.0 && bounds.top() >= 0.0 && bounds.right() <= W && bounds.bottom() <= H) {
                word.setBounds(bounds);
                placed.add(bounds);
                extent = extent.united(bounds);
                ++result.placedCount;
                break;
            }
            move();
            if (radius > limit) {
                ended = true;
                break;
            }
        }
        if (ended) {
            // No place on the spiral: this word and every later one stay out.
            word.setBounds(QRectF());
            break;
        }
    }

    result.extent = extent;
    // Zooms if the cloud leaves over a tenth free both ways and the largest font is under 150
    // points. An extent of 0.6 W × 0.75 H with a font of 100 gives 0.2 + min(1.5, 1.2) = 1.4.
    if (extent.width() / W < 0.9 && extent.height() / H < 0.9 && result.maxFontSize / 200.0 < 0.75) {
        result.zoom = (1.0 - result.maxFontSize / 200.0) / 2.5 + std::min(0.9 * W / extent.width(), 0.9 * H / extent.height());
        // Keeps the centre in place: with W = 1000 and zoom 1.4 the offset is 200, and 500 × 1.4 −
        // 200 = 500.
        result.offset = QPointF((result.zoom - 1.0) * W / 2.0, (result.zoom - 1.0) * H / 2.0);
    }
    return result;
}

void OLWordCloudLayout::draw(QPainter &painter, const Result &layout)
{
    for (const auto &word : layout.sortedWords) {
        if (!word->isPlaced() || !word->color())
            continue;
        const QRectF &b = word->bounds();
        OLChartDrawing::drawTextAtPoint(painter, word->text(),
                                        QPointF(b.x() * layout.zoom - layout.offset.x(), b.y() * layout.zoom - layout.offset.y()),
                                        OLChartFonts::tahoma(word->fontSize() * layout.zoom), *word->color());
    }
}
