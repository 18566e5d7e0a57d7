/*
 * Turns the results of a question into chart elements and hands them to the drawing routine for
 * the current chart type, giving either a picture or a PNG file. A chart call first stores the
 * plot maximum, then builds the elements, which also sets the font colour, then raises the maximum
 * to fit them and draws. Two mutexes guard this: m_lock keeps whole chart calls apart, because
 * they pass values through members, while m_stateMutex is held briefly around member access. Where
 * both are needed, m_lock is taken first. File output needs load() to have set a folder
 * beforehand.
 */
#include "BVCharts/Charts/OLChartGenerator.h"

#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVCharts/Charts/OLChartFonts.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystem.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLLocalizedString.h"

#include "platform/OLSharedInstance.h"

#include <QGuiApplication>
#include <QScreen>

#include <atomic>
#include <cmath>

namespace {
const QString kComponent = QStringLiteral("OLChartGenerator");

OLSharedInstance<OLChartGenerator> &sharedSlot()
{
    // The slot is allocated once and never deleted, so no static destructor tears it down at exit
    // while other code may still ask for the shared generator.
    static auto *slot = new OLSharedInstance<OLChartGenerator>;
    return *slot;
}

// The main screen's frame size, when there is a screen.
std::optional<QSizeF> mainScreenSize()
{
    // A plain QCoreApplication fails this cast, so a process without a GUI gets no screen size
    // instead of a call to primaryScreen() that has no GUI application behind it.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::nullopt;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    const QSize size = screen->geometry().size();
    if (size.isEmpty())
        return std::nullopt;
    return QSizeF(size);
}

// Replaces "%@" with the argument and "%%" with "%" in a localised format.
QString applyObjectFormat(const QString &format, const QString &argument)
{
    QString out;
    out.reserve(format.size() + argument.size());
    // One pass over the format, so a percent sign inside the inserted argument is never read as a
    // placeholder. With "%@%%" and "45" the first pair becomes 45 and the second a percent sign,
    // giving "45%". A lone or trailing percent sign is copied as it stands.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            const QChar next = format.at(i + 1);
            if (next == QLatin1Char('@')) {
                out += argument;
                ++i;
                continue;
            }
            if (next == QLatin1Char('%')) {
                out += QLatin1Char('%');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

OLChartGenerator::OLChartGenerator() : m_fileSystem(OLFileSystem::sharedFileSystem())
{
    // The attribute sets hold only black until the first chart call rebuilds them.
    // The default picture takes one factor f of the screen for both sides,
    // (240 f, 270 f), computed in single precision.
    m_screenSize = mainScreenSize();
    float f = 1.0f;
    if (m_screenSize) {
        const float fw = std::ceil(float(m_screenSize->width()) / 360.0f);
        const float fh = std::ceil(float(m_screenSize->height()) / 405.0f);
        // The larger factor wins and is at least 1. A 1920 by 1080 screen gives ceil(5.33) = 6 for
        // the width and ceil(2.67) = 3 for the height, so f is 6 and the default picture is 1440
        // by 1620. Without a screen f stays 1, which gives 240 by 270.
        f = std::max({fw, fh, 1.0f});
    }
    m_chartImageSize = QSizeF(double(f * 360.0f / 1.5f), double(f * 405.0f / 1.5f));
    m_displayFont = OLChartFonts::systemFont(54.0);
}

OLChartGenerator::~OLChartGenerator() = default;

std::shared_ptr<OLChartGenerator> OLChartGenerator::sharedGenerator() { return sharedSlot().get(); }

void OLChartGenerator::setSharedGenerator(const std::shared_ptr<OLChartGenerator> &generator) { sharedSlot().set(generator); }

// Properties. Reads and writes are guarded so that a caller setting a property
// while another thread draws never tears a value.
std::shared_ptr<OLFileSystemProtocol> OLChartGenerator::fileSystem() const
{
    std::lock_guard lock(m_stateMutex);
    return m_fileSystem;
}

void OLChartGenerator::setFileSystem(const std::shared_ptr<OLFileSystemProtocol> &fileSystem)
{
    std::lock_guard lock(m_stateMutex);
    m_fileSystem = fileSystem;
}

QColor OLChartGenerator::fontColor() const
{
    std::lock_guard lock(m_stateMutex);
    return m_fontColor;
}

void OLChartGenerator::setFontColor(const QColor &color)
{
    {
        // The inner block ends the lock before updateFontAttributes() runs, because that method
        // takes m_stateMutex itself; calling it with the lock held would lock the same mutex
        // twice.
        std::lock_guard lock(m_stateMutex);
        m_fontColor = color;
    }
    updateFontAttributes();
}

QFont OLChartGenerator::displayFont() const
{
    std::lock_guard lock(m_stateMutex);
    return m_displayFont;
}

// The attribute sets hold copies of the font, so they are rebuilt after each change; storing the
// member alone would leave labels on the old font. The lock is released first, as in
// setFontColor().
void OLChartGenerator::setDisplayFont(const QFont &font)
{
    {
        std::lock_guard lock(m_stateMutex);
        m_displayFont = font;
    }
    updateFontAttributes();
}

// Generates a locked getter that returns a copy and a locked setter. It suits only members from
// which nothing else is derived: the font and its colour have handwritten setters because the
// attribute sets must follow them.
#define OL_CHART_PROPERTY(Type, getter, setter, member)                                                                          \
    Type OLChartGenerator::getter() const                                                                                        \
    {                                                                                                                            \
        std::lock_guard lock(m_stateMutex);                                                                                      \
        return member;                                                                                                           \
    }                                                                                                                            \
    void OLChartGenerator::setter(const Type &value)                                                                             \
    {                                                                                                                            \
        std::lock_guard lock(m_stateMutex);                                                                                      \
        (member) = value;                                                                                                        \
    }

OL_CHART_PROPERTY(QColor, labelColor, setLabelColor, m_labelColor)
OL_CHART_PROPERTY(QList<QColor>, schemeChartColors, setSchemeChartColors, m_schemeChartColors)
OL_CHART_PROPERTY(QImage, correctIndicatorImage, setCorrectIndicatorImage, m_correctIndicatorImage)
#undef OL_CHART_PROPERTY

#define OL_CHART_VALUE_PROPERTY(Type, getter, setter, member)                                                                    \
    Type OLChartGenerator::getter() const                                                                                        \
    {                                                                                                                            \
        std::lock_guard lock(m_stateMutex);                                                                                      \
        return member;                                                                                                           \
    }                                                                                                                            \
    void OLChartGenerator::setter(Type value)                                                                                    \
    {                                                                                                                            \
        std::lock_guard lock(m_stateMutex);                                                                                      \
        (member) = value;                                                                                                        \
    }

OL_CHART_VALUE_PROPERTY(bool, drawsHorizontalAxis, setDrawsHorizontalAxis, m_drawsHorizontalAxis)
OL_CHART_VALUE_PROPERTY(bool, alignsDataLabelsAtTop, setAlignsDataLabelsAtTop, m_alignsDataLabelsAtTop)
OL_CHART_VALUE_PROPERTY(bool, drawsAngledAxisLabels, setDrawsAngledAxisLabels, m_drawsAngledAxisLabels)
OL_CHART_VALUE_PROPERTY(bool, drawsShadow, setDrawsShadow, m_drawsShadow)
OL_CHART_VALUE_PROPERTY(OLChartType, chartType, setChartType, m_chartType)
#undef OL_CHART_VALUE_PROPERTY

QSizeF OLChartGenerator::defaultChartImageSize() const
{
    std::lock_guard lock(m_stateMutex);
    return m_chartImageSize;
}

// Copies the drawing settings under one lock, so that a picture drawn from the result uses one
// consistent set even when another thread changes a property meanwhile. Reading the same values
// through separate getters could mix old and new ones. A member added for drawing has to be copied
// here as well.
OLChartGenerator::DrawState OLChartGenerator::drawState() const
{
    std::lock_guard lock(m_stateMutex);
    DrawState state;
    state.displayFont = m_displayFont;
    state.fontColor = m_fontColor;
    state.drawsHorizontalAxis = m_drawsHorizontalAxis;
    state.alignsDataLabelsAtTop = m_alignsDataLabelsAtTop;
    state.drawsAngledAxisLabels = m_drawsAngledAxisLabels;
    state.drawsShadow = m_drawsShadow;
    state.chartType = m_chartType;
    state.correctIndicatorImage = m_correctIndicatorImage;
    state.elementMaxValue = m_elementMaxValue;
    state.chartAngle = m_chartAngle;
    state.chartDepthRatio = m_chartDepthRatio;
    state.correctImageSize = m_correctImageSize;
    state.screenSize = m_screenSize;
    state.centerAttributes = m_centerAttributes;
    state.rightAttributes = m_rightAttributes;
    state.leftAttributes = m_leftAttributes;
    return state;
}

// Takes m_stateMutex through defaultChartImageSize(), so it must not be called with that mutex
// held. The two sides are cut separately, so an oversized request can change its proportions:
// 10000 by 500 becomes 8192 by 500.
QSizeF OLChartGenerator::resolvedSize(const QSizeF &overriddenSize) const
{
    // A zero size, and any size that cannot be drawn, keeps the default.
    if (!OLChartDrawing::isDrawableSize(overriddenSize))
        return defaultChartImageSize();
    return OLChartDrawing::boundedSize(overriddenSize);
}

// Rebuilds the three sets, which differ only in alignment, from the current font and colour under
// a single lock, so a reader never sees sets that disagree. The constructor does not call this;
// chartElements() does so through setFontColor() on every path, before anything is drawn.
void OLChartGenerator::updateFontAttributes()
{
    std::lock_guard lock(m_stateMutex);
    auto build = [this](Qt::Alignment alignment) {
        OLTextAttributes attributes;
        attributes.font = m_displayFont;
        attributes.color = m_fontColor;
        attributes.alignment = alignment;
        attributes.truncatesTail = true;
        return attributes;
    };
    m_centerAttributes = build(Qt::AlignHCenter);
    m_rightAttributes = build(Qt::AlignRight);
    m_leftAttributes = build(Qt::AlignLeft);
}

void OLChartGenerator::load(const QString &rootPath)
{
    std::shared_ptr<OLFileSystemProtocol> files;
    {
        // Only the member access is locked. The file system pointer is copied out so that the
        // folder work below runs without the mutex and the object stays alive even if
        // setFileSystem() replaces it meanwhile. An empty path is stored too, and makes
        // chartFile() write nothing.
        std::lock_guard lock(m_stateMutex);
        m_rootPath = rootPath;
        files = m_fileSystem;
    }
    if (files && !rootPath.isEmpty())
        files->createCleanDirectory(rootPath); // result not needed: a later write into a missing folder is logged
}

QString OLChartGenerator::percentLabel(double share)
{
    // The formatter is given points out of a hundred, so a share of 0.45 is passed as 45; a share
    // that is not finite is labelled as 0.
    const double points = std::isfinite(share) ? share * 100.0 : 0.0;
    const QString number = OLNumberFormatters::sharedFormatter()->stringForPoints(points, 0, true);
    return applyObjectFormat(OLLocalizedString("%@%%", "value followed by a percent symbol, parameter is the value"), number);
}

// Builds one element per row, in row order, then pads up to forceElementCount. It also changes the
// generator: the font colour is replaced according to the colour type, so a colour given to
// setFontColor() lasts only until the next chart call. Callers hold m_lock to keep another chart
// from changing that colour before they have drawn, and must not hold m_stateMutex, which the
// setters take.
QList<OLChartElement> OLChartGenerator::chartElements(const std::shared_ptr<OLResults> &results,
                                                      const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                                      OLChartValueFormatType chartValueFormat, int forceElementCount)
{
    const std::shared_ptr<OLChartColors> colors = question ? question->chartColors() : nullptr;
    // A missing question or missing colours falls back to the scheme type, so the palette then
    // comes from schemeChartColors().
    const OLChartColorType colorType = colors ? colors->colorType() : OLChartColorType::scheme;
    const bool hasCorrectAnswers = question && question->hasCorrectAnswers();

    QList<QColor> palette;
    bool byCorrectness = false;
    switch (colorType) {
    case OLChartColorType::scheme:
        setFontColor(labelColor());
        palette = schemeChartColors();
        break;
    case OLChartColorType::correctIncorrect:
    case OLChartColorType::correctOnly:
        setFontColor(labelColor());
        // For these two types the palette stays empty and each row's colour is chosen from its
        // correctness in the loop below.
        byCorrectness = true;
        break;
    case OLChartColorType::defined:
    default:
        setFontColor(colors ? colors->definedLabelColor() : QColor(0, 0, 0));
        if (colors)
            palette = colors->definedColors();
        break;
    }

    QList<OLChartElement> elements;
    const qint64 responseCount = results ? results->responseCount() : 0;
    const auto rows = results ? results->results() : QList<std::shared_ptr<OLResult>>{};
    elements.reserve(std::max<qsizetype>(rows.size(), forceElementCount));
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const std::shared_ptr<OLResult> &row = rows.at(i);
        OLChartElement element;
        // A null row still yields an element, with count 0 and an empty answer label, so element
        // positions keep matching row positions and palette entries.
        const qint64 count = row ? row->count() : 0;
        // A response count of 0 gives shares of 0 rather than values that are
        // not numbers; negative counts draw as 0.
        const double share = responseCount > 0 ? double(count) / double(responseCount) : 0.0;
        // With 12 responses, a row counted 3 times gets 0.25. Keeping real rows at 0 or above also
        // keeps them apart from padding, which is recognised by a value of -1.
        element.value = std::isfinite(share) && share > 0.0 ? share : 0.0;
        element.dataLabel =
            chartValueFormat == OLChartValueFormatType::count ? QString::number(count) : percentLabel(element.value);
        const bool correct = row && row->isCorrect();
        if (byCorrectness) {
            if (colorType == OLChartColorType::correctIncorrect) {
                // When the question has no correct answers, rows get a neutral colour; otherwise
                // each of them would be painted as incorrect.
                if (hasCorrectAnswers)
                    element.color = correct ? OLColor::hotspotPointCorrectFillColor() : OLColor::hotspotPointIncorrectFillColor();
                else
                    element.color = OLColor::noValue();
            } else {
                // In this type only correct rows stand out. Incorrect rows, and all rows of a
                // question without correct answers, share the same gray.
                element.color = hasCorrectAnswers && correct ? OLColor::hotspotPointCorrectFillColor() : OLColor::customGray4();
            }
        } else {
            // Palette entries are matched by row index and do not repeat: with four colours, the
            // fifth row and those after it are opaque black.
            element.color = i < palette.size() ? palette.at(i) : QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f);
        }
        // A row without a bullet falls back to its name, so a chart asked for bullets can mix both
        // kinds of label.
        if (useBullets && row && row->bullet())
            element.axisLabel = *row->bullet();
        else
            element.axisLabel = row ? row->name() : QString();
        element.correct = correct;
        elements.append(element);
    }
    // Four rows with a forced count of 10 gain six padding elements. More rows than the forced
    // count are all kept, and a count of 0 or less adds nothing.
    while (elements.size() < forceElementCount) {
        OLChartElement padding;
        padding.value = -1.0;
        padding.color = QColor(0, 0, 0);
        elements.append(padding);
    }
    return elements;
}

// The common path of the picture and file calls. m_lock is held until the picture is finished,
// because the plot maximum and the text attributes travel to the drawing routines through members;
// a second chart running in between would overwrite them.
OLChartImageData OLChartGenerator::drawChart(const std::shared_ptr<OLResults> &results,
                                             const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                             OLChartValueFormatType chartValueFormat, double maxValue,
                                             const QSizeF &overriddenSize, bool includeCorrectImage)
{
    std::lock_guard chartLock(m_lock);
    // NaN and infinities count as 0, meaning no requested maximum, so they can neither spoil the
    // comparison further down nor switch on padding.
    const double plotMax = std::isfinite(maxValue) ? maxValue : 0.0;
    {
        std::lock_guard lock(m_stateMutex);
        m_elementMaxValue = plotMax;
    }
    const qint64 perPage = question ? question->maxResultsPerPage() : 10;
    // Padding is used only when the caller asks for a positive maximum. The page size is limited
    // to 0...1000 before the narrowing to int: 5000 gives 1000 and -3 gives 0. Without a question
    // the page size is 10.
    const int padding = plotMax > 0.0 ? int(std::clamp<qint64>(perPage, 0, 1000)) : 0;
    const QList<OLChartElement> elements = chartElements(results, question, useBullets, chartValueFormat, padding);
    {
        std::lock_guard lock(m_stateMutex);
        // The requested maximum is a lower bound that grows to the highest share: 0.5 with shares
        // 0.2 and 0.7 ends as 0.7, while 0.9 stays 0.9. Padding never raises it, since its value
        // is -1 and it exists only when the maximum is already positive.
        for (const OLChartElement &element : elements)
            if (element.value > m_elementMaxValue)
                m_elementMaxValue = element.value;
    }

    // chartType() locks m_stateMutex itself, so the block above has to be closed by now. Circular
    // charts take no correct-answer image flag, and horizontal ones take neither that flag nor the
    // requested size. Any type without a drawing routine of its own falls through to the bar
    // chart.
    switch (chartType()) {
    case OLChartType::pie:
    case OLChartType::doughnut:
        return circularChartImage(elements, overriddenSize);
    case OLChartType::horizontal:
        return horizontalChartImage(elements, question ? question->horizontalChartData() : nullptr);
    case OLChartType::rectangular:
    case OLChartType::cylinder:
        break;
    }
    return barChartImage(elements, overriddenSize, includeCorrectImage);
}

OLChartImageData OLChartGenerator::chartImageData(const std::shared_ptr<OLResults> &results,
                                                  const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                                  OLChartValueFormatType chartValueFormat, double maxValue,
                                                  const QSizeF &overriddenSize, bool includeCorrectImage)
{
    return drawChart(results, question, useBullets, chartValueFormat, maxValue, overriddenSize, includeCorrectImage);
}

OLChartFileData OLChartGenerator::chartFile(const std::shared_ptr<OLResults> &results,
                                            const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                            OLChartValueFormatType chartValueFormat)
{
    // A maximum of 0 means no padding, with the scale set by the highest share. A
    // default-constructed QSizeF has sides of -1, which stands for no override.
    return chartFile(results, question, useBullets, chartValueFormat, 0.0, QSizeF(), false);
}

OLChartFileData OLChartGenerator::chartFile(const std::shared_ptr<OLResults> &results,
                                            const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                            OLChartValueFormatType chartValueFormat, double maxValue)
{
    return chartFile(results, question, useBullets, chartValueFormat, maxValue, QSizeF(), false);
}

OLChartFileData OLChartGenerator::chartFile(const std::shared_ptr<OLResults> &results,
                                            const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                            OLChartValueFormatType chartValueFormat, double maxValue,
                                            const QSizeF &overriddenSize)
{
    return chartFile(results, question, useBullets, chartValueFormat, maxValue, overriddenSize, false);
}

// The other overloads end up here. drawChart() has released m_lock by the time it returns, so
// folder lookup and PNG writing do not hold up other charts; the finished picture is a local value
// by then.
OLChartFileData OLChartGenerator::chartFile(const std::shared_ptr<OLResults> &results,
                                            const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                            OLChartValueFormatType chartValueFormat, double maxValue,
                                            const QSizeF &overriddenSize, bool includeCorrectImage)
{
    const OLChartImageData drawn =
        drawChart(results, question, useBullets, chartValueFormat, maxValue, overriddenSize, includeCorrectImage);
    OLChartFileData file;
    // Set before the folder check, so the caller gets the bar rectangles even when no file can be
    // written.
    file.answerLocations = drawn.answerLocations;

    QString rootPath;
    {
        std::lock_guard lock(m_stateMutex);
        rootPath = m_rootPath;
    }
    // A new UUID for each call keeps charts written to the same folder from overwriting one
    // another, including those made from the same question.
    const QString fileName = OLString::stringWithNewUUID() + QStringLiteral("_Chart.png");
    if (rootPath.isEmpty()) {
        // Without a loaded folder the file would land in the working folder.
        OLLogger::sharedLogger()->logMessage(
            QStringLiteral("Chart file requested before an output folder was loaded; nothing written"), kComponent,
            OLLogLevel::error);
        return file;
    }
    file.fileName = OLString::stringByAppendingPathComponent(rootPath, fileName);
    // A null picture is not saved although the path is already in the result, so a name there
    // tells where the chart belongs and not that a file exists.
    if (!drawn.image.isNull())
        OLImage::saveAsPNG(drawn.image, file.fileName); // outside the chart lock
    return file;
}

// Joins the data labels in row order, one per line with no trailing break: counts of 3 and 9 give
// "3", a line break and "9". No padding is requested, so there are no blank lines for absent rows,
// and the plot maximum is left untouched.
QString OLChartGenerator::responsesOnlyString(const std::shared_ptr<OLResults> &results,
                                              const std::shared_ptr<OLQuestion> &question,
                                              OLChartValueFormatType chartValueFormat)
{
    // Under the chart lock: building elements sets the font colour and attributes.
    std::lock_guard chartLock(m_lock);
    const QList<OLChartElement> elements = chartElements(results, question, false, chartValueFormat, 0);
    QString text;
    for (const OLChartElement &element : elements) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += element.dataLabel;
    }
    return text;
}
