#pragma once

#include "BVCharts/Charts/OLChartElement.h"
#include "BVCharts/Charts/OLChartFileData.h"
#include "BVCharts/Charts/OLChartImageData.h"
#include "BVCharts/Charts/OLChartType.h"
#include "BVCharts/Charts/OLPlacedLabel.h"
#include "BVCharts/Charts/OLRectEdge.h"
#include "BVCharts/Charts/OLTextAttributes.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

class OLChartPieSliceData;
class OLFileSystemProtocol;
class OLHorizontalChartData;
class OLQuestion;
class OLResults;

// Turns the results of one question into a chart picture: bars drawn as flat 3D
// boxes or cylinders, a 3D pie, a doughnut, or plain horizontal bars on the
// geometry PowerPoint reports. Pictures come back in memory or as PNG files in
// the generator's folder, with the drawn bars' rectangles.
//
// Pictures are laid out with the origin at the lower-left corner and y
// upwards, in points (one point is one pixel of the picture); answerLocations
// use the same coordinates.
//
// Chart calls may come from any thread: one lock serialises them from element
// building to the end of drawing; the PNG file is written after it is released.
class OLChartGenerator {
public:
    OLChartGenerator();
    virtual ~OLChartGenerator();
    OLChartGenerator(const OLChartGenerator &) = delete;
    OLChartGenerator &operator=(const OLChartGenerator &) = delete;

    static std::shared_ptr<OLChartGenerator> sharedGenerator();
    static void setSharedGenerator(const std::shared_ptr<OLChartGenerator> &generator);

    virtual std::shared_ptr<OLFileSystemProtocol> fileSystem() const;
    virtual void setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem);
    // Colour of every label; every chart call sets it from the colour mode.
    virtual QColor fontColor() const;
    virtual void setFontColor(const QColor &color);
    virtual QFont displayFont() const;
    virtual void setDisplayFont(const QFont &font);
    virtual bool drawsHorizontalAxis() const;
    virtual void setDrawsHorizontalAxis(bool draws);
    virtual bool alignsDataLabelsAtTop() const;
    virtual void setAlignsDataLabelsAtTop(bool aligns);
    virtual bool drawsAngledAxisLabels() const;
    virtual void setDrawsAngledAxisLabels(bool draws);
    virtual bool drawsShadow() const;
    virtual void setDrawsShadow(bool draws);
    virtual OLChartType chartType() const;
    virtual void setChartType(OLChartType type);
    virtual QColor labelColor() const;
    virtual void setLabelColor(const QColor &color);
    virtual QList<QColor> schemeChartColors() const;
    virtual void setSchemeChartColors(const QList<QColor> &colors);
    // A null image is none.
    virtual QImage correctIndicatorImage() const;
    virtual void setCorrectIndicatorImage(const QImage &image);

    // Sets the output folder and empties it (created when missing).
    virtual void load(const QString &rootPath);

    // A chart at the default size whose tallest element fills the plot.
    virtual OLChartFileData chartFile(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                      bool useBullets, OLChartValueFormatType chartValueFormat);
    // The plot stands for at least maxValue; a maxValue above 0 also pads the
    // elements to the question's rows per page.
    virtual OLChartFileData chartFile(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                      bool useBullets, OLChartValueFormatType chartValueFormat, double maxValue);
    // At the given size; a zero size keeps the default.
    virtual OLChartFileData chartFile(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                      bool useBullets, OLChartValueFormatType chartValueFormat, double maxValue,
                                      const QSizeF &overriddenSize);
    // With includeCorrectImage a bar chart draws the correct-answer image under
    // each correct bar.
    virtual OLChartFileData chartFile(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                      bool useBullets, OLChartValueFormatType chartValueFormat, double maxValue,
                                      const QSizeF &overriddenSize, bool includeCorrectImage);
    virtual OLChartImageData chartImageData(const std::shared_ptr<OLResults> &results,
                                            const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                            OLChartValueFormatType chartValueFormat, double maxValue,
                                            const QSizeF &overriddenSize, bool includeCorrectImage);
    // The value labels of the results, one a line.
    virtual QString responsesOnlyString(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                                        OLChartValueFormatType chartValueFormat);

    // Pie or doughnut above a legend; no rectangles.
    virtual OLChartImageData circularChartImage(const QList<OLChartElement> &chartElements, const QSizeF &overriddenSize);
    // Draws the legend into the painter (y-up) and gives its rectangle; each
    // entry's colour square is appended to `itemLocations` when given.
    virtual QRectF drawCircularChartLegend(QPainter &painter, const QRectF &rect, const QList<OLChartElement> &chartElements,
                                           double maxLabelWidth, double maxLabelHeight, double labelPadding,
                                           QList<QRectF> *itemLocations = nullptr);
    // The value labels drawn are appended to `labelLocations` when given.
    virtual void drawPieChart(QPainter &painter, const QRectF &rect, const QList<OLChartElement> &chartElements,
                              double labelWidth, double labelHeight, double labelPadding, double arcStartAngle,
                              QList<QRectF> *labelLocations = nullptr);
    // Bars on the slide's geometry (its defaults when there is none); no rectangles.
    virtual OLChartImageData horizontalChartImage(const QList<OLChartElement> &chartElements,
                                                  const std::shared_ptr<OLHorizontalChartData> &horizontalChartData);
    virtual OLChartImageData barChartImage(const QList<OLChartElement> &chartElements, const QSizeF &overriddenSize,
                                           bool includeCorrectImage);
    virtual QList<OLChartElement> chartElements(const std::shared_ptr<OLResults> &results,
                                                const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                                OLChartValueFormatType chartValueFormat, int forceElementCount);
    virtual void updateFontAttributes();

    // Picture size when the caller gives none, from the screen at construction.
    QSizeF defaultChartImageSize() const;

    // The value label of a share in percent, e.g. "45%" in English.
    static QString percentLabel(double share);

private:
    // What one drawing reads of the generator, taken once under the state mutex.
    struct DrawState {
        QFont displayFont;
        QColor fontColor;
        bool drawsHorizontalAxis = true;
        bool alignsDataLabelsAtTop = false;
        bool drawsAngledAxisLabels = true;
        bool drawsShadow = false;
        OLChartType chartType = OLChartType::cylinder;
        QImage correctIndicatorImage;
        double elementMaxValue = 0.0;
        double chartAngle = 35.0;
        double chartDepthRatio = 0.333333;
        double correctImageSize = 40.0;
        std::optional<QSizeF> screenSize;
        OLTextAttributes centerAttributes;
        OLTextAttributes rightAttributes;
        OLTextAttributes leftAttributes;
    };
    DrawState drawState() const;

    OLChartImageData drawChart(const std::shared_ptr<OLResults> &results, const std::shared_ptr<OLQuestion> &question,
                               bool useBullets, OLChartValueFormatType chartValueFormat, double maxValue,
                               const QSizeF &overriddenSize, bool includeCorrectImage);
    QSizeF resolvedSize(const QSizeF &overriddenSize) const;

    QRectF drawChartBar(QPainter &painter, const DrawState &state, double height, double width, const QColor &color,
                        const QPointF &point, double angle, double distance) const;

    void drawDoughnutChart(QPainter &painter, const QRectF &rect, const QList<OLChartElement> &chartElements,
                           double arcStartAngle, QList<QRectF> *labelLocations) const;
    void drawPieSliceHeight(QPainter &painter, const QRectF &rect, const QRectF &topEllipseRect, const QRectF &bottomEllipseRect,
                            double circleStartAngle, double circleEndAngle, const QColor &sliceColor) const;
    void drawPieSlice(QPainter &painter, const QRectF &rect, double startAngle, double endAngle, bool strokeStartingEdge,
                      bool strokeEndingEdge, const QColor &color) const;
    std::optional<OLPlacedLabel> pieChartDataLabel(const DrawState &state, const OLChartPieSliceData &slice,
                                                 const QRectF &ellipseRect, const QSizeF &labelSize,
                                                 double horizontalLabelPadding) const;
    static OLRectEdge edgeOfIntersectionOfLineSegmentFromRectCenter(double angle, double diagonalAngle1, double diagonalAngle2);
    static QPointF intersectionOfLineAtAngleFromCenter(double angle, const QRectF &rect, OLRectEdge edge);
    void drawHorizontalBar(QPainter &painter, const DrawState &state, double width, double height, const QColor &color,
                           const QString &dataLabel, const QPointF &point) const;

    mutable std::mutex m_stateMutex; // guards the properties below against concurrent reads and writes
    std::shared_ptr<OLFileSystemProtocol> m_fileSystem;
    QColor m_fontColor = QColor(0, 0, 0);
    QFont m_displayFont;
    bool m_drawsHorizontalAxis = true;
    bool m_alignsDataLabelsAtTop = false;
    bool m_drawsAngledAxisLabels = true;
    bool m_drawsShadow = false;
    OLChartType m_chartType = OLChartType::cylinder;
    QColor m_labelColor = QColor(0, 0, 0);
    QList<QColor> m_schemeChartColors;
    QImage m_correctIndicatorImage;
    QString m_rootPath;
    QSizeF m_chartImageSize;
    std::optional<QSizeF> m_screenSize;
    double m_elementMaxValue = 0.0;
    double m_chartAngle = 35.0;
    double m_chartDepthRatio = 0.333333;
    double m_correctImageSize = 40.0;
    OLTextAttributes m_centerAttributes;
    OLTextAttributes m_rightAttributes;
    OLTextAttributes m_leftAttributes;

    std::mutex m_lock; // one chart at a time
};
