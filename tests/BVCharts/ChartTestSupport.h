#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace charttest {

struct Row {
    Row(const QString &name, qint64 count, bool correct = false, const std::optional<QString> &bullet = std::nullopt)
        : name(name), count(count), correct(correct), bullet(bullet)
    {}
    Row(const char *name, qint64 count, bool correct = false, const std::optional<QString> &bullet = std::nullopt)
        : Row(QString::fromUtf8(name), count, correct, bullet)
    {}
    QString name;
    qint64 count = 0;
    bool correct = false;
    std::optional<QString> bullet;
};

std::shared_ptr<OLResults> makeResults(const std::vector<Row> &rows, qint64 responseCount);

// A question whose correctness and page size a test chooses.
class TestQuestion : public OLQuestion {
public:
    bool correctAnswers = false;
    qint64 perPage = 10;
    bool hasCorrectAnswers() const override { return correctAnswers; }
    qint64 maxResultsPerPage() const override { return perPage; }
};

std::shared_ptr<TestQuestion> makeQuestion(OLChartColorType colorType, const QList<QColor> &definedColors = {},
                                           const QColor &definedLabelColor = QColor(0, 0, 0));

// Pixels, in image (y-down) coordinates.
QColor pixel(const QImage &image, int x, int y);
// The image row of a y-up coordinate.
int rowOf(const QImage &image, double yUp);
bool isTransparent(const QImage &image, const QRect &area);
// Pixels within `tolerance` per component of an opaque colour, inside `area`.
int countColor(const QImage &image, const QColor &color, const QRect &area, int tolerance = 2);
// The mean position of those pixels; nullopt when there are none.
std::optional<QPointF> centroidOf(const QImage &image, const QColor &color, const QRect &area, int tolerance = 2);
// The bounding box of the pixels matching the predicate inside `area`.
QRect boundsWhere(const QImage &image, const QRect &area, const std::function<bool(QColor)> &match);

// A folder for PNGs a person can look at, created when missing.
QString outputFolder();

} // namespace charttest
