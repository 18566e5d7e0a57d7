/*
 * Checks word clouds at two levels: the generator, which turns result rows into words, filters
 * stop words and draws, and the layout beneath it, which sorts the words, chooses font sizes and
 * finds places. Tests of placement call the layout directly with made-up counts, while tests of
 * colour and size look at the pixels of a finished picture. Start angles are random unless a test
 * supplies its own sequence, so most checks state limits and relations rather than exact
 * positions. One test replaces the process-wide main bundle and has to put it back.
 */
#include "ChartTestSupport.h"

#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudLayout.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "platform/OLBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace charttest;

namespace {

// The constructor loads a stop list of its own, so it is emptied afterwards; otherwise a test word
// might vanish from the cloud.
std::shared_ptr<OLWordCloudGenerator> generatorWithoutStopWords()
{
    auto generator = std::make_shared<OLWordCloudGenerator>();
    generator->setStopWords({});
    return generator;
}

// Names are padded to three digits (w000, w001, ...), which makes each key distinct however often
// a count repeats.
OLWordCloudLayout::WordMap wordsWithCounts(const std::vector<qint64> &counts)
{
    OLWordCloudLayout::WordMap words;
    for (size_t i = 0; i < counts.size(); ++i) {
        const QString text = QStringLiteral("w%1").arg(i, 3, 10, QChar('0'));
        words.insert(text, std::make_shared<OLWordCloudWord>(text, counts[i], false));
    }
    return words;
}

// Bounding box of the drawn (not fully transparent) pixels.
QRect inkBounds(const QImage &image)
{
    // Alpha up to 64, about a quarter of full cover, is treated as blank, so faint glyph edges do
    // not widen the box.
    return boundsWhere(image, image.rect(), [](QColor c) { return c.alpha() > 64; });
}

} // namespace

TEST(WordCloud, LongNamesAreCutToThirtyEightCharactersAndAnEllipsis)
{
    // Forty repeats are 80 code units yet must stay whole. Counting or cutting by code unit would
    // shorten them, or part a letter from its accent.
    const QString combining = QStringLiteral("e\u0301"); // one user-perceived character, two code units
    // Forty characters pass unchanged and 41 are cut. The cut form is 38 + 3 = 41 characters long,
    // so the ellipsis may exceed the limit by one.
    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {QString(40, 'a'), QString(40, 'a')},
        {QString(41, 'a'), QString(38, 'a') + "..."},
        {combining.repeated(40), combining.repeated(40)},
        {combining.repeated(41), combining.repeated(38) + "..."},
        {QString(5000, 'z'), QString(38, 'z') + "..."},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLWordCloudGenerator::truncatedWord(c.name), c.expected) << c.name.size();
}

TEST(WordCloud, StopWordsComeOneALineAndDropMatchingLowerCasedNames)
{
    // The carriage return and the line feed each end an entry, which yields the empty string after
    // "the". U+2028, the Unicode line separator, counts as a break as well.
    EXPECT_EQ(OLWordCloudGenerator::stopWordsFromText("the\r\nand\nOf \u2028x"), QStringList({"the", "", "and", "Of ", "x"}))
        << "every line break ends an entry, nothing is trimmed";

    auto generator = generatorWithoutStopWords();
    // Only the name is lower-cased, not the stop word: "The" becomes "the" and is dropped, while
    // "Fish" becomes "fish", which differs from "Fish". The accented word is one code point here
    // and a letter plus a combining accent in the rows.
    generator->setStopWords({"the", "Fish", "caf\u00e9"});
    const auto results = makeResults({{"The", 3},
                                      {"THE", 2},
                                      {"Fish", 4},
                                      {"fish", 5},
                                      {"Cafe\u0301", 1},
                                      {"Apple", 2},
                                      {"apple", 7},
                                      {"pear", 1},
                                      {"pear", 9}},
                                     20);
    const auto words = generator->wordMap(results);
    EXPECT_FALSE(words.contains("The"));
    EXPECT_FALSE(words.contains("THE"));
    EXPECT_TRUE(words.contains("Fish")) << "a stop word with a capital never matches";
    EXPECT_TRUE(words.contains("fish"));
    EXPECT_FALSE(words.contains("Cafe\u0301")) << "canonically equivalent texts match";
    EXPECT_TRUE(words.contains("Apple"));
    EXPECT_TRUE(words.contains("apple")) << "names differing in case are two words";
    ASSERT_TRUE(words.contains("pear"));
    // The counts 1 and 9 are not added up, which would give 10.
    EXPECT_EQ(words.value("pear")->count(), 9) << "the later row replaces the earlier one";

    // The generator reads the resource at construction; without one in the bundle
    // it uses the copy built into the library.
    const QStringList builtIn = OLWordCloudGenerator().stopWords();
    EXPECT_TRUE(builtIn.contains("the"));
    EXPECT_TRUE(builtIn.contains("and"));
}

TEST(WordCloud, StopWordsComeFromTheMainBundleWhenItHasThem)
{
    QTemporaryDir root;
    const QString bundle = root.filePath("Test.app");
    // The folder layout of a macOS application bundle, in which resources are looked up.
    QDir().mkpath(bundle + "/Contents/Resources");
    QFile file(bundle + "/Contents/Resources/WordCloudStopWords");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("zebra\nquagga\n");
    // Closing flushes the text to disk before the generator opens the file.
    file.close();
    // The main bundle is shared by the whole process, so it is kept here and restored below before
    // the check; later tests then see the usual one even if this check fails.
    const auto previous = OLBundle::main();
    OLBundle::setMain(OLBundle::fromPath(bundle));
    // The bundle must already be in place, because the list is read while the generator is
    // constructed.
    const QStringList words = OLWordCloudGenerator().stopWords();
    OLBundle::setMain(previous);
    // The line break after the last word starts one more, empty entry.
    EXPECT_EQ(words, QStringList({"zebra", "quagga", ""}));
}

TEST(WordCloud, OnlyTheFirstHundredAndOneWordsAndTheirTiesAreLaidOut)
{
    // Builds n words from a function of their position. The functions passed in never rise, so
    // position i here is also the place by count after sorting.
    auto falling = [](int n, const std::function<qint64(int)> &count) {
        std::vector<qint64> counts;
        for (int i = 0; i < n; ++i)
            counts.push_back(count(i));
        return wordsWithCounts(counts);
    };
    OLWordCloudLayout::Options options;
    options.size = QSizeF(4096, 2048);
    // Position 100, counted from 0, sets the lowest count that still takes part. With strictly
    // falling counts that makes 101 words; in the second case positions 100 to 120 share the count
    // 50, so 121 words qualify and those with 10 do not.
    const struct {
        const char *what;
        OLWordCloudLayout::WordMap words;
        int eligible;
    } cases[] = {
        {"150 strictly falling counts", falling(150, [](int i) { return 1000 - i; }), 101},
        {"positions 100 to 120 tied", falling(150, [](int i) { return i < 100 ? 1000 - i : (i <= 120 ? 50 : 10); }), 121},
        {"fewer than a hundred", falling(30, [](int i) { return 100 - i; }), 30},
    };
    for (const auto &c : cases) {
        const auto layout = OLWordCloudLayout::layOut(c.words, options);
        EXPECT_EQ(layout.eligibleCount, c.eligible) << c.what;
        EXPECT_GT(layout.placedCount, 0) << c.what;
        // An eligible word may still find no room, so placed words can be fewer but never more.
        EXPECT_LE(layout.placedCount, c.eligible) << c.what;
        for (qsizetype i = c.eligible; i < layout.sortedWords.size(); ++i)
            EXPECT_FALSE(layout.sortedWords[i]->isPlaced()) << c.what << " position " << i;
    }
}

TEST(WordCloud, PlacedWordsNeverOverlapAndStayInsideThePicture)
{
    std::vector<qint64> counts;
    for (int i = 0; i < 120; ++i)
        counts.push_back(200 - i);
    OLWordCloudLayout::Options options;
    options.size = QSizeF(1592, 972);
    const auto layout = OLWordCloudLayout::layOut(wordsWithCounts(counts), options);
    QList<QRectF> boxes;
    for (const auto &word : layout.sortedWords)
        if (word->isPlaced())
            boxes << word->bounds();
    // Ties the reported number to the words' own flags, so the pairwise check below covers every
    // placed word.
    ASSERT_EQ(boxes.size(), layout.placedCount);
    for (int i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(QRectF(0, 0, 1592, 972).contains(boxes[i])) << i;
        // Comparing each box with the earlier ones covers each pair once. Boxes that merely touch
        // share no area and pass.
        for (int j = 0; j < i; ++j)
            EXPECT_FALSE(boxes[i].intersected(boxes[j]).width() > 0 && boxes[i].intersected(boxes[j]).height() > 0)
                << i << " meets " << j;
    }
    // Bigger counts, bigger type.
    EXPECT_GT(layout.sortedWords.first()->fontSize(), layout.sortedWords[50]->fontSize());
}

TEST(WordCloud, OneShortWordIsDrawnCentredAndAsLargeAsItMayBe)
{
    auto generator = generatorWithoutStopWords();
    // A palette of one black colour leaves the expected colour in no doubt.
    generator->setSchemeChartColors({QColor(0, 0, 0)});
    const QSizeF size(1200, 800);
    const auto results = makeResults({{"Hi", 5}}, 5);
    const QImage image = generator->generateWordCloud(results, makeQuestion(OLChartColorType::scheme), size);
    ASSERT_EQ(image.size(), QSize(1200, 800));
    const QRect ink = inkBounds(image);
    ASSERT_FALSE(ink.isEmpty());
    // The margins are wide because a word is centred by its box, and the visible ink of "Hi" does
    // not fill that box evenly.
    EXPECT_NEAR(ink.center().x(), 600, 40);
    EXPECT_NEAR(ink.center().y(), 400, 60);

    OLWordCloudLayout::Options options;
    options.size = size;
    const auto words = generator->wordMap(results);
    // The same words are laid out again to read the font size, which the image does not reveal.
    // The random start angle has no part in it.
    const auto layout = OLWordCloudLayout::layOut(words, options);
    // The word with the highest count gets the largest font of the layout, and that font is never
    // above 200 points.
    EXPECT_DOUBLE_EQ(layout.sortedWords.first()->fontSize(), layout.maxFontSize);
    EXPECT_LE(layout.maxFontSize, 200.0);
    EXPECT_GT(layout.maxFontSize, 100.0);
}

TEST(WordCloud, SmallCloudsAreEnlargedAboutTheCentreUnlessTheLargestFontIsBig)
{
    OLWordCloudLayout::Options options;
    const struct {
        const char *what;
        QSizeF size;
        bool enlarged;
    } cases[] = {
        // The longest word's probe at 200 points is far wider than 45 % of a
        // small picture, so its font is small and the cloud is enlarged.
        {"small picture", QSizeF(500, 300), true},
        // A large picture lets one short word reach 200 points: never enlarged.
        {"large picture", QSizeF(2048, 1024), false},
    };
    for (const auto &c : cases) {
        options.size = c.size;
        // One word, centred: the extent reaches past the centre by half its box only.
        auto words = wordsWithCounts({5});
        const auto layout = OLWordCloudLayout::layOut(words, options);
        EXPECT_EQ(layout.zoom > 1.0, c.enlarged) << c.what << " zoom " << layout.zoom << " font " << layout.maxFontSize;
        if (c.enlarged) {
            EXPECT_LT(layout.maxFontSize, 150.0);
            // Scaling from the top-left corner pushes the centre outwards by exactly this much.
            // With a zoom of 1.5 and a width of 500, 250 moves to 375, and the offset of 125
            // brings it back.
            EXPECT_NEAR(layout.offset.x(), (layout.zoom - 1) * c.size.width() / 2, 1e-9);
        } else {
            EXPECT_EQ(layout.offset, QPointF());
        }
    }
}

TEST(WordCloud, WordColoursFollowTheColourMode)
{
    auto generator = generatorWithoutStopWords();
    const QSizeF size(900, 600);
    // "right" has the higher count and also comes first, so it takes the first colour whether
    // colours go by row or by rank.
    const auto results = makeResults({{"right", 5, true}, {"wrong", 3, false}}, 8);
    const QColor red(255, 0, 0), teal(0, 128, 128);

    struct Case {
        const char *what;
        OLChartColorType mode;
        bool correctAnswers;
        QList<QColor> scheme;
        QList<QColor> defined;
        QColor first;
        QColor second;
    };
    // The red palette in the "correct only" and "defined colours" cases is a decoy: in the first,
    // red must not show at all, and in the second, the order teal, red proves that the question's
    // own colours were used.
    const Case cases[] = {
        {"correct/incorrect without correct answers",
         OLChartColorType::correctIncorrect,
         false,
         {},
         {},
         OLColor::noValue(),
         OLColor::noValue()},
        {"correct/incorrect", OLChartColorType::correctIncorrect, true, {}, {}, OLColor::correct(), OLColor::incorrect()},
        {"correct only", OLChartColorType::correctOnly, true, {red}, {}, QColor(0, 0, 0), QColor(0, 0, 0)},
        {"scheme without a palette", OLChartColorType::scheme, false, {}, {}, QColor(0, 0, 0), QColor(0, 0, 0)},
        {"scheme palette repeats", OLChartColorType::scheme, false, {teal}, {}, teal, teal},
        {"scheme palette in order", OLChartColorType::scheme, false, {red, teal}, {}, red, teal},
        {"defined colours", OLChartColorType::defined, false, {red}, {teal, red}, teal, red},
    };
    for (const Case &c : cases) {
        // The generator is reused, so the palette has to be set for each case, even to an empty
        // one.
        generator->setSchemeChartColors(c.scheme);
        auto question = makeQuestion(c.mode, c.defined);
        question->correctAnswers = c.correctAnswers;
        const QImage image = generator->generateWordCloud(results, question, size);
        const int first = countColor(image, c.first, image.rect(), 8);
        EXPECT_GT(first, 50) << c.what;
        // With equal colours the count above already includes both words.
        if (c.first != c.second) {
            EXPECT_GT(countColor(image, c.second, image.rect(), 8), 20) << c.what;
        }
        // Nothing is drawn in any other colour (glyph edges are translucent).
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // Counts solid pixels close to neither expected colour. Translucent ones are left out,
        // since their colour components are imprecise.
        int strays = 0;
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x) {
                const QRgb p = argb.pixel(x, y);
                auto near = [p](const QColor &k) {
                    // The three differences are added up, so the limit of 24 allows about 8 per
                    // component, like the counts above.
                    return std::abs(qRed(p) - k.red()) + std::abs(qGreen(p) - k.green()) + std::abs(qBlue(p) - k.blue()) < 24;
                };
                if (qAlpha(p) == 255 && !near(c.first) && !near(c.second))
                    ++strays;
            }
        EXPECT_EQ(strays, 0) << c.what;
    }
}

TEST(WordCloud, EmptyZeroAndHugeInputsGiveAPictureOfTheRequestedSize)
{
    auto generator = generatorWithoutStopWords();
    generator->setStopWords({"only"});
    auto question = makeQuestion(OLChartColorType::scheme);
    const QSizeF size(640, 480);

    const QImage none = generator->generateWordCloud(makeResults({}, 0), question, size);
    EXPECT_EQ(none.size(), QSize(640, 480));
    EXPECT_TRUE(isTransparent(none, none.rect()));
    // "Only" is lower-cased and matches the single stop word, so rows exist but no word remains;
    // the picture still has the requested size.
    const QImage stopped = generator->generateWordCloud(makeResults({{"Only", 4}}, 4), question, size);
    EXPECT_TRUE(isTransparent(stopped, stopped.rect()));
    // One side of zero is enough for a null image. The next line adds null results, a null
    // question and negative sides.
    EXPECT_TRUE(generator->generateWordCloud(makeResults({{"a", 1}}, 1), question, QSizeF(0, 100)).isNull());
    EXPECT_TRUE(generator->generateWordCloud(nullptr, nullptr, QSizeF(-4, -4)).isNull());

    // All counts zero: the smallest size, finite numbers, something drawn.
    OLWordCloudLayout::Options options;
    options.size = size;
    const auto zero = OLWordCloudLayout::layOut(wordsWithCounts({0, 0, 0}), options);
    // With a highest count of 0, any share worked out from it would divide by zero and show up
    // here as infinity or NaN.
    EXPECT_TRUE(std::isfinite(zero.maxFontSize));
    EXPECT_TRUE(std::isfinite(zero.zoom));
    for (const auto &word : zero.sortedWords)
        EXPECT_DOUBLE_EQ(word->fontSize(), 6.0);
    EXPECT_FALSE(isTransparent(generator->generateWordCloud(makeResults({{"zero", 0}, {"nil", 0}}, 0), question, size),
                               QRect(0, 0, 640, 480)));

    // A hundred thousand rows of one count: every word tied with position 100 is laid
    // out, far past the first thousand, until the spiral finds no place for one.
    std::vector<Row> rows;
    rows.reserve(100000);
    // Each name is distinct, since equal names would merge into one word and the ties would be
    // lost.
    for (int i = 0; i < 100000; ++i)
        rows.push_back({QStringLiteral("word%1").arg(i), 3});
    const auto many = makeResults(rows, 300000);
    const auto words = generator->wordMap(many);
    EXPECT_EQ(words.size(), 100000);
    options.size = QSizeF(2048, 1024);
    const auto layout = OLWordCloudLayout::layOut(words, options);
    // The count at position 100 is 3, like all the others, so the limit of 101 words excludes
    // nothing.
    EXPECT_EQ(layout.eligibleCount, 100000);
    EXPECT_GT(layout.placedCount, 1000);
    // Counts only the unbroken run of placed words at the start. A placed word after a gap would
    // be missing here but included in placedCount, and the comparison below would fail.
    qsizetype placed = 0;
    for (const auto &word : layout.sortedWords) {
        if (!word->isPlaced())
            break;
        ++placed;
    }
    // The placed words are exactly the first ones in layout order.
    EXPECT_EQ(placed, layout.placedCount);
}

TEST(WordCloud, TwoGenerationsOfTheSameResultsDrawNewStartAngles)
{
    std::vector<qint64> counts;
    // Counts fall from 50 to 11 without a tie, so index i means the same word in both layouts.
    for (int i = 0; i < 40; ++i)
        counts.push_back(50 - i);
    OLWordCloudLayout::Options options;
    options.size = QSizeF(1592, 972);
    const auto first = OLWordCloudLayout::layOut(wordsWithCounts(counts), options);
    const auto second = OLWordCloudLayout::layOut(wordsWithCounts(counts), options);
    int moved = 0;
    // Leaves out the first word: with nothing in its way it goes to the centre, whatever its start
    // angle.
    for (int i = 1; i < 40; ++i)
        if (first.sortedWords[i]->bounds() != second.sortedWords[i]->bounds())
            ++moved;
    // Chance may leave some words where they were, so only more than 10 of the 39 have to move.
    EXPECT_GT(moved, 10);

    // A fixed sequence gives the same layout twice.
    options.random = [] { return 0.25; };
    // Each layout gets newly made words, because a word carries its own place and one layout must
    // not overwrite the other's.
    const auto fixedA = OLWordCloudLayout::layOut(wordsWithCounts(counts), options);
    const auto fixedB = OLWordCloudLayout::layOut(wordsWithCounts(counts), options);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(fixedA.sortedWords[i]->bounds(), fixedB.sortedWords[i]->bounds());
}
