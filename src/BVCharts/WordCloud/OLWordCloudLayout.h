#pragma once

#include "BVCharts/WordCloud/OLWordCloudWord.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QColor>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

// Places the words of one cloud on a spiral around the centre of the picture,
// biggest count first, so that no two boxes overlap, and draws them. Picture
// coordinates have the origin at the lower-left corner and y upwards.
class OLWordCloudLayout {
public:
    using WordMap = QHash<QString, std::shared_ptr<OLWordCloudWord>>;

    struct Options {
        QSizeF size;
        OLChartColorType colorType = OLChartColorType::scheme;
        QList<QColor> schemeColors;
        QList<QColor> definedColors;
        bool hasCorrectAnswers = false;
        // Next value in [0, 1) of the start-angle sequence; the process-wide
        // sequence when empty.
        std::function<double()> random;
    };

    struct Result {
        // The words in layout order (highest count first).
        QList<std::shared_ptr<OLWordCloudWord>> sortedWords;
        double maxFontSize = 0.0;
        double zoom = 1.0;
        QPointF offset;
        QRectF extent;
        // Words that met the count threshold, and of them those that got a box.
        int eligibleCount = 0;
        int placedCount = 0;
        // Spiral moves made, over all words.
        qint64 spiralMoves = 0;

        int unplacedCount() const { return eligibleCount - placedCount; }
    };

    // Lays the words out; the words' boxes, colours and font sizes are set.
    static Result layOut(const WordMap &words, const Options &options);
    // Draws the placed words onto a y-up painter.
    static void draw(QPainter &painter, const Result &layout);

    // The largest font size, in points, that the biggest word may take.
    static double maxFontSize(const QList<std::shared_ptr<OLWordCloudWord>> &sortedWords, const QSizeF &size);

    // The words ordered by count, highest first (equal counts by text).
    static QList<std::shared_ptr<OLWordCloudWord>> sortedWords(const WordMap &words);

    // The next value of the process-wide start-angle sequence: the sequence of an
    // unseeded drand48, shared by every generation of the run.
    static double nextRandom();

    // Width and height of the text's glyphs on one line at the given size.
    static QSizeF measureGlyphs(const QString &text, double pointSize, double widthLimit);
    static QSizeF measureGlyphs(const QString &text, const QFontMetricsF &metrics, double widthLimit);
};
