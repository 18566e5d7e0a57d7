/*
 * Filters and shortens the answer names of a result set, hands the words to OLWordCloudLayout and
 * paints the layout onto a transparent canvas. Data runs from the results through wordMap into a
 * WordMap and from there, with colours from the question and the scheme, into layOut and draw. The
 * stop words are read when a generator is built and held twice, as the list given and as a set of
 * canonical forms for lookup. One mutex guards these and the scheme colours; it is held while they
 * are copied or replaced, not while drawing.
 */
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"

#include "BVCharts/Charts/OLChartDrawing.h"
#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "platform/OLBundle.h"

#include "platform/OLSharedInstance.h"

#include <QFile>
#include <QTextBoundaryFinder>

#include <atomic>

namespace {
const QString kStopWordResource = QStringLiteral("WordCloudStopWords");
// The copy built into the library, for when the bundle holds none.
const QString kBuiltInStopWords = QStringLiteral(":/BVCharts/WordCloudStopWords");
constexpr qint64 kMaxStopWordFileSize = 4 * 1024 * 1024;

OLSharedInstance<OLWordCloudGenerator> &sharedSlot()
{
    static auto *slot = new OLSharedInstance<OLWordCloudGenerator>;
    return *slot;
}

bool isLineBreak(char16_t u) { return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029; }

// No value means the file could not be opened or is over 4 MiB; an empty file gives an empty
// string, a difference stopWordResourceText relies on.
std::optional<QString> readText(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxStopWordFileSize)
        return std::nullopt;
    // What the file holds, not the limit: a read of the limit sets that much memory aside.
    const QByteArray bytes = file.read(qMin(file.size() + 1, kMaxStopWordFileSize));
    return QString::fromUtf8(bytes);
}
} // namespace

OLWordCloudGenerator::OLWordCloudGenerator() { setStopWords(stopWordsFromText(stopWordResourceText())); }

std::shared_ptr<OLWordCloudGenerator> OLWordCloudGenerator::sharedGenerator() { return sharedSlot().get(); }

void OLWordCloudGenerator::setSharedGenerator(const std::shared_ptr<OLWordCloudGenerator> &generator)
{
    sharedSlot().set(generator);
}

QList<QColor> OLWordCloudGenerator::schemeChartColors() const
{
    std::lock_guard lock(m_mutex);
    return m_schemeChartColors;
}

void OLWordCloudGenerator::setSchemeChartColors(const QList<QColor> &colors)
{
    std::lock_guard lock(m_mutex);
    m_schemeChartColors = colors;
}

QStringList OLWordCloudGenerator::stopWords() const
{
    std::lock_guard lock(m_mutex);
    return m_stopWords;
}

void OLWordCloudGenerator::setStopWords(const QStringList &words)
{
    // The set is built before the lock is taken, then list and set are replaced together so that a
    // reader never sees one without the other.
    QSet<QString> set;
    set.reserve(words.size());
    for (const QString &word : words)
        set.insert(OLResults::canonicalForm(word));
    std::lock_guard lock(m_mutex);
    m_stopWords = words;
    m_stopWordSet = std::move(set);
}

QString OLWordCloudGenerator::stopWordResourceText()
{
    const std::shared_ptr<OLBundle> bundle = OLBundle::main();
    if (bundle) {
        // A bundle file that can be read wins even when it is empty, which leaves no stop words;
        // the built-in copy stands in for a missing or unreadable one.
        if (const auto text = readText(bundle->pathForResource(kStopWordResource, QString())))
            return *text;
    }
    return readText(kBuiltInStopWords).value_or(QString());
}

QStringList OLWordCloudGenerator::stopWordsFromText(const QString &text)
{
    // Every line-break character ends an entry, so CR LF leaves an empty entry
    // between the two; entries are neither trimmed nor case-folded.
    QStringList words;
    if (text.isEmpty())
        return words;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text.at(i).unicode())) {
            words.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    words.append(text.mid(start));
    return words;
}

QString OLWordCloudGenerator::truncatedWord(const QString &name)
{
    if (name.size() <= kMaxWordLength)
        return name; // never more user-perceived characters than code units
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype boundaries = 0;
    qsizetype cut38 = -1;
    qsizetype position = 0;
    // Each step passes one user-perceived character. The end of the 38th is remembered and the
    // 41st ends the walk, so 40 characters stay whole and a long text is not scanned to its end.
    while ((position = graphemes.toNextBoundary()) != -1) {
        ++boundaries;
        if (boundaries == kMaxWordLength - 2)
            cut38 = position;
        if (boundaries > kMaxWordLength)
            return name.left(cut38) + QStringLiteral("...");
    }
    return name;
}

OLWordCloudLayout::WordMap OLWordCloudGenerator::wordMap(const std::shared_ptr<OLResults> &results) const
{
    OLWordCloudLayout::WordMap words;
    if (!results)
        return words;
    QSet<QString> stopWordSet;
    {
        // Copied so that the lock is not held over the rows; QSet shares its data, so the copy is
        // cheap.
        std::lock_guard lock(m_mutex);
        stopWordSet = m_stopWordSet;
    }
    for (const std::shared_ptr<OLResult> &row : results->results()) {
        if (!row)
            continue;
        const QString &name = row->name();
        // The full name is compared, before any cut. Both sides go through canonicalForm, but the
        // lower-casing is applied to the name alone.
        if (!stopWordSet.isEmpty() && stopWordSet.contains(OLResults::canonicalForm(name.toLower())))
            continue;
        // Long names that agree in their first 38 characters become one text here.
        const QString text = truncatedWord(name);
        // A repeated text replaces the earlier word; counts are not added.
        words.insert(text, std::make_shared<OLWordCloudWord>(text, row->count(), row->isCorrect()));
    }
    return words;
}

QImage OLWordCloudGenerator::generateWordCloud(const std::shared_ptr<OLResults> &results,
                                               const std::shared_ptr<OLQuestion> &question, const QSizeF &size)
{
    return generateWordCloud(wordMap(results), question, size);
}

QImage OLWordCloudGenerator::generateWordCloud(const OLWordCloudLayout::WordMap &words,
                                               const std::shared_ptr<OLQuestion> &question, const QSizeF &size) const
{
    QImage image = OLChartDrawing::makeCanvas(size);
    if (image.isNull() || words.isEmpty())
        return image;

    OLWordCloudLayout::Options options;
    options.size = OLChartDrawing::boundedSize(size);
    options.schemeColors = schemeChartColors();
    if (question) {
        const std::shared_ptr<OLChartColors> colors = question->chartColors();
        if (colors) {
            options.colorType = colors->colorType();
            options.definedColors = colors->definedColors();
        }
        options.hasCorrectAnswers = options.colorType == OLChartColorType::correctIncorrect && question->hasCorrectAnswers();
    }
    // layOut writes colour, bounds and font size into the word objects; wordMap made them for this
    // call, so parallel generations do not share them.
    const OLWordCloudLayout::Result layout = OLWordCloudLayout::layOut(words, options);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Word bounds count y upwards, so the painter is flipped before draw uses them.
    OLChartDrawing::beginYUp(painter, image.height());
    OLWordCloudLayout::draw(painter, layout);
    painter.end();
    return image;
}
