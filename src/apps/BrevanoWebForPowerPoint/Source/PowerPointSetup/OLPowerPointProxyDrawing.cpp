// The proxy's drawing operations: question slides, and the chart, word-cloud and hot-spot
// plot pictures, tables and texts of their results. Every picture is a PNG file in
// PowerPoint's charts folder, written whole before the add-in is given its path.

#include "PowerPointSetup/OLPowerPointProxy.h"

#include "DataObjects/Polling/OLResultSlideData.h"
#include "PowerPointSetup/OLAddInMacro.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVCharts/Charts/OLHotSpotPlotGenerator.h"
#include "BVCharts/WordCloud/OLWordCloudGenerator.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/FileSystem/OLFileSystemProtocol.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "platform/OLClock.h"
#include "platform/OLLocalizedString.h"
#include "platform/OLRunLoopThread.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>

namespace {

void logError(const QString &message)
{
    OLLogger::sharedLogger()->logMessage(message, OLPowerPointProxy::kLogComponent, OLLogLevel::error);
}

// Short-answer and numeric charts label their rows with ranks; the table beside them
// gives the answer texts.
bool isRankedKind(const OLQuestion &question)
{
    // A class derived from either kind counts too, as the cast accepts it. Ranked questions have
    // their rows renamed by rankedResults and are drawn as cylinders in addInitialChart and
    // updateChart, whatever chart type they hold.
    return dynamic_cast<const OLShortAnswerQuestion *>(&question) || dynamic_cast<const OLNumericResponseQuestion *>(&question);
}

// OLAddInMacro decides this and gives it as text; anything other than exactly "1" means no
// bullets.
bool usesBullets(const OLQuestion &question) { return OLAddInMacro::bullets(question) == QLatin1String("1"); }

// The rows renamed by rank from startingRank, with their counts and correctness.
std::shared_ptr<OLResults> rankedResults(const std::shared_ptr<OLResults> &results, qint64 startingRank)
{
    // The given results are left untouched and a new object is filled. With startingRank 11, rows
    // "Paris" (5) and "Rome" (3) become "11" (5) and "12" (3). Null results give an object without
    // rows, so callers never get a null pointer back.
    auto ranked = std::make_shared<OLResults>();
    if (!results)
        return ranked;
    // Carried over as it stands, not summed from the rows.
    ranked->setResponseCount(results->responseCount());
    qint64 rank = startingRank;
    for (const auto &row : results->results()) {
        // A null row still takes a rank, with a count of 0. Skipping it would shift the ranks
        // below it against the table, where updateTable numbers null rows as well.
        if (row)
            ranked->results().append(std::make_shared<OLResult>(QString::number(rank), row->count(), row->isCorrect()));
        else
            ranked->results().append(std::make_shared<OLResult>(QString::number(rank), 0, false));
        ++rank;
    }
    return ranked;
}

std::shared_ptr<OLResults> trimmedOrInitial(const std::shared_ptr<OLResults> &given, const OLQuestion &question, qint64 limit)
{
    // Only a null pointer falls back on the initial results. Results that are there but have no
    // rows are trimmed and returned, so an empty poll is not replaced by the initial picture.
    if (given)
        return given->trimmed(limit);
    return question.initialResults();
}

// Whole milliseconds since start (fraction dropped); never negative, should the clock step back.
qint64 millisecondsSince(double startSeconds)
{
    // 0.0129 seconds gives 12. The cast drops the fraction before the comparison with 0.
    return std::max<qint64>(0, qint64((OLClock::nowSeconds() - startSeconds) * 1000.0));
}

// Each "%@" of the format in turn replaced by the next argument.
QString formatted(const QString &format, const QStringList &arguments)
{
    // The search runs over the format alone and from never moves back, so a "%@" inside an
    // argument is copied as text and not filled by the next one. "%@ to %@" with "1" and "5" gives
    // "1 to 5". Arguments left over are ignored; a placeholder left over stays in the text.
    QString text;
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        const qsizetype at = format.indexOf(QLatin1String("%@"), from);
        if (at < 0)
            break;
        text += QStringView(format).mid(from, at - from);
        text += argument;
        // Steps over the two characters of "%@".
        from = at + 2;
    }
    text += QStringView(format).mid(from);
    return text;
}

QString pointsText(double value)
{
    return OLNumberFormatters::sharedFormatter()->stringForPoints(value, kNumericResponseValuePrecision, false);
}

// The two lines about the correct answer under a question's table. Left as constructed they stand
// for nothing to show, and updateTable hands them to the macro in that state.
struct CorrectLines {
    OLAddInMacro::TableLine correctAnswer;
    OLAddInMacro::TableLine correctCount;
};

// The line texts come from the question alone, not from the rows of the table. A question that is
// neither short-answer nor numeric gets two default lines.
CorrectLines correctLines(const OLQuestion &question)
{
    QString label1, line1, label2, line2;
    if (const auto *shortAnswer = dynamic_cast<const OLShortAnswerQuestion *>(&question)) {
        label1 = OLLocalizedString("Keywords:", "short answer keywords label");
        QString keywords = shortAnswer->keywords().join(QStringLiteral(", "));
        // A joined text of up to 14 characters stays whole; a longer one keeps its first 12 and
        // gets three dots. "apple, banana, cherry" has 21 characters and becomes "apple,
        // banan...".
        if (keywords.size() > 14)
            keywords = keywords.left(12) + QStringLiteral("...");
        line1 = formatted(QStringLiteral("%@ %@"), {label1, keywords});
        label2 = OLLocalizedString("Correct Response:", "short answer keyword matches");
        line2 = formatted(QStringLiteral("%@ %@"), {label2, QString::number(shortAnswer->keywordMatchCount())});
    } else if (const auto *numeric = dynamic_cast<const OLNumericResponseQuestion *>(&question)) {
        const auto method = numeric->numericScoringMethod();
        // With limits shown as 1 and 5 the first line reads "Range: 1 to 5" in English. "%@ to %@"
        // is localised as a whole, so a translation can change the word between the values but
        // must keep the minimum first, as formatted fills the placeholders in order.
        if (method == OLNumericScoringMethod::range) {
            label1 = OLLocalizedString("Range:", "correct range label");
            const QString range = formatted(OLLocalizedString("%@ to %@", "correct range, first parameter is the min value, "
                                                                          "second parameter is the max value"),
                                            {pointsText(numeric->minValue()), pointsText(numeric->maxValue())});
            line1 = formatted(QStringLiteral("%@ %@"), {label1, range});
            label2 = OLLocalizedString("Correct Ranges:", "range matches label");
        } else if (method == OLNumericScoringMethod::value) {
            label1 = OLLocalizedString("Value:", "acceptable value label");
            line1 = formatted(QStringLiteral("%@ %@"), {label1, pointsText(numeric->correctValue())});
            label2 = OLLocalizedString("Correct Value:", "acceptable value matches label");
        } else {
            // Any other scoring method has no single correct value or range to print, so both
            // lines stay default.
            return {};
        }
        // Shared by the range and value branches, which differ only in the label set above.
        line2 = formatted(QStringLiteral("%@ %@"), {label2, QString::number(numeric->correctCount())});
    } else {
        return {};
    }
    // Each line already begins with its label; the label is passed a second time on its own, so
    // the two must be the same text.
    return {OLAddInMacro::TableLine::labelled(line1, label1), OLAddInMacro::TableLine::labelled(line2, label2)};
}

} // namespace

OLChartType OLPowerPointProxy::chartKind(OLResultsChartType chartType)
{
    switch (chartType) {
    case OLResultsChartType::pie:
        return OLChartType::pie;
    case OLResultsChartType::doughnut:
        return OLChartType::doughnut;
    case OLResultsChartType::horizontal:
        return OLChartType::horizontal;
    // The switch has no default label, so a compiler can warn when a new chart type is added
    // without a case. These three types, and a value outside the enumeration, end up as a
    // cylinder.
    case OLResultsChartType::vertical:
    case OLResultsChartType::resultsOnly:
    case OLResultsChartType::unknown:
        break;
    }
    return OLChartType::cylinder;
}

OLPowerPointProxy::DrawnPicture OLPowerPointProxy::drawChart(OLChartType kind, const std::shared_ptr<OLResults> &results,
                                                             const std::shared_ptr<OLQuestion> &question, bool useBullets,
                                                             double maxValue, const QSizeF &size)
{
    // The question must not be null here; callers check it first. The lock is held while waiting
    // for the drawing thread, so code running on that thread must not call drawChart: it would
    // wait for the lock while the lock's holder waits for the thread.
    const auto generator = OLChartGenerator::sharedGenerator();
    std::lock_guard lock(m_chartKindLock);
    generator->setChartType(kind);
    OLChartFileData file;
    qint64 milliseconds = 0;
    // Timed on the drawing thread: the wait for it to be free is no drawing time.
    OLImage::drawingThread()->sync([&] {
        const double start = OLClock::nowSeconds();
        file = generator->chartFile(results, question, useBullets, question->chartValueFormat(), maxValue, size);
        milliseconds = millisecondsSince(start);
    });
    return {file.fileName, milliseconds};
}

bool OLPowerPointProxy::pictureWritten(const QString &path, const OLQuestion &question)
{
    // Picture names are new each time, so a file there is this drawing's.
    const QFileInfo file(path);
    // A path alone proves nothing, since wordCloudFile also returns one when encoding or saving
    // failed. An empty path, a folder and a file of 0 bytes all count as not written. Success
    // re-arms the alert for the next failure.
    if (!path.isEmpty() && file.isFile() && file.size() > 0) {
        m_pictureFailureTold.store(false);
        return true;
    }
    // Every refused picture is logged, including those the presenter is not told of. The monitor
    // is tested before the flag is exchanged, so a failure while there is no monitor does not use
    // up the one alert.
    logError(QStringLiteral("Picture for the slide of question %1 not sent: %2 was not written").arg(question.guid(), path));
    // A full disk fails every drawing: one alert until a picture is written again. Only once
    // the launch has pointed the generators at PowerPoint's charts folder is it the presenter's.
    if (powerPointMonitor() && !m_pictureFailureTold.exchange(true))
        alertPresenter(OLLocalizedString("The results of the slide \u201c%1\u201d could not be drawn into PowerPoint: "
                                        "the picture could not be saved (the disk may be full). The results are kept.",
                                        "alert message")
                          .arg(slideName(question)));
    return false;
}

void OLPowerPointProxy::insertSlide(const std::shared_ptr<OLQuestion> &question, bool addChart)
{
    if (!question)
        return;
    OLAnalyticsReporter::sharedReporter()->logInsertedQuestion(*question);
    const bool ranked = isRankedKind(*question);
    // Changes the question itself, before the slide macro is built, so that the macro and the
    // chart switch below both see the vertical type.
    if (ranked)
        question->setChartType(OLResultsChartType::vertical);
    // Has to come first: the chart, table and countdown macros that follow are meant for the slide
    // this one adds, and macros go out in the order they are asked for.
    runMacro(OLAddInMacro::addSlide(question));

    if (addChart) {
        if (question->type() == OLQuestionType::wordCloud) {
            // True makes the cloud use the initial results when the question has none yet.
            updateWordCloud(question, true);
        } else {
            switch (question->chartType()) {
            case OLResultsChartType::unknown:
                break;
            case OLResultsChartType::resultsOnly:
                // Null results make addResponsesOnly take the question's initial results.
                addResponsesOnly(question, nullptr);
                break;
            case OLResultsChartType::horizontal:
                // Set before drawing. Its presence also tells updateChart later that no further
                // alignment is needed.
                question->setHorizontalChartData(std::make_shared<OLHorizontalChartData>());
                addInitialChart(question, false);
                // addInitialChart aligns only when resetPosition is true, and it is false here, so
                // the alignment is asked for separately after the chart.
                reAlignHorizontalChart(question);
                break;
            case OLResultsChartType::vertical:
            case OLResultsChartType::pie:
            case OLResultsChartType::doughnut:
                addInitialChart(question, false);
                break;
            }
        }
    }
    // Independent of addChart: a ranked question gets its table even when no chart is wanted. The
    // type is tested as well because a word cloud has no ranks for a table to explain.
    if (ranked && question->type() != OLQuestionType::wordCloud)
        addTable(question);
    if (question->hasCountdownTimer())
        updateCountdownTimer(question);
}

void OLPowerPointProxy::insertHotSpotSlide(const std::shared_ptr<OLQuestion> &question, const QString &imageFile)
{
    if (!question)
        return;
    // PowerPoint reads the file into the slide: only an image the validator accepts goes,
    // never whatever else a path may name.
    OLImageValidator validator;
    if (!validator.acceptedImageFileData(imageFile)) {
        logError(QStringLiteral("Hot-spot slide not inserted: the image validator refused %1").arg(imageFile));
        return;
    }
    runMacro(OLAddInMacro::addHotSpotSlide(question, imageFile));
}

qint64 OLPowerPointProxy::updateWordCloud(const std::shared_ptr<OLQuestion> &question, bool showInitialResults)
{
    // A return of 0 here means that nothing was drawn and no macro was sent.
    if (!question || question->chartType() == OLResultsChartType::unknown)
        return 0;
    auto results = question->results();
    // Without showInitialResults, missing or empty results go to the generator as they are.
    if ((!results || results->results().isEmpty()) && showInitialResults)
        results = question->initialResults();

    qint64 milliseconds = 0;
    QString file;
    // The picture and its file are made on the drawing thread; the add-in is told from here.
    // Only the generator is timed, not the wait for the drawing thread.
    OLImage::drawingThread()->sync([&] {
        const double start = OLClock::nowSeconds();
        const QImage image = OLWordCloudGenerator::sharedGenerator()->generateWordCloud(
            results, question, QSizeF(kWordCloudWidth, kWordCloudHeight));
        // Read before the file is made, so encoding and saving are not part of the reported time.
        milliseconds = millisecondsSince(start);
        file = wordCloudFile(image);
    });
    // The drawing time is returned even when the picture could not be written and no macro goes
    // out.
    if (pictureWritten(file, *question))
        runMacro(OLAddInMacro::addWordCloudImageToSlidesWithGUID(*question, file));
    return milliseconds;
}

QString OLPowerPointProxy::wordCloudFile(const QImage &image)
{
    const auto files = fileSystem();
    const QString folder =
        OLString::stringByAppendingPathComponent(OLGlobalPaths::powerPoint2016ChartsDirectory(), kWordCloudImagesFolderName);
    // An empty path, unlike the name returned by the later failures, says that there is no folder
    // to put a picture in.
    if (!files || !files->checkDirectory(folder, true)) {
        logError(QStringLiteral("The word-cloud folder %1 cannot be made").arg(folder));
        return QString();
    }
    // The add-in may still be reading an earlier picture: a picture is written whole under
    // a temporary name and then moved to a name that nothing has yet, never over a file.
    const QString stem = QStringLiteral("WordCloud") + OLClock::now().toLocalTime().toString(QStringLiteral("yyyyMMddHHmmss"))
                         + QString::number(QRandomGenerator::global()->bounded(1000));
    // The stem holds the local time to the second and a random number from 0 to 999 without
    // leading zeros. Two pictures of the same second can still get the same stem; moveToNewName
    // settles that with a suffix.
    const QString firstChoice = OLString::stringByAppendingPathComponent(folder, stem + QStringLiteral(".png"));
    const auto png = OLImage::pngData(image);
    if (!png) {
        logError(QStringLiteral("Error creating image for ") + firstChoice);
        // The intended name is returned rather than "", so that pictureWritten can name the
        // picture in its log line.
        return firstChoice;
    }
    // The unique part keeps two writers with the same stem off each other's temporary file. It
    // lies in the target folder, so the move does not have to cross volumes.
    const QString temporary = OLString::stringByAppendingPathComponent(folder, QStringLiteral(".") + stem + QStringLiteral("-")
                                                                                   + OLString::stringWithNewUnhyphenatedUUID()
                                                                                   + QStringLiteral(".tmp"));
    if (!files->saveData(*png, temporary)) {
        logError(QStringLiteral("Error saving image for ") + firstChoice);
        return firstChoice;
    }
    const QString path = moveToNewName(*files, temporary, folder, stem);
    if (path.isEmpty()) {
        logError(QStringLiteral("Error saving image for ") + firstChoice);
        return firstChoice;
    }
    return path;
}

QString OLPowerPointProxy::moveToNewName(OLFileSystemProtocol &files, const QString &temporary, const QString &folder,
                                         const QString &stem)
{
    // With "<stem>.png" and "<stem>_1.png" taken, attempts 0 and 1 fail and attempt 2 yields
    // "<stem>_2.png"; the last name tried ends in "_999".
    for (int attempt = 0; attempt < kMaxWordCloudNameAttempts; ++attempt) {
        const QString name = attempt == 0 ? stem : stem + QStringLiteral("_") + QString::number(attempt);
        const QString path = OLString::stringByAppendingPathComponent(folder, name + QStringLiteral(".png"));
        // The move is tried first and the name looked up only after it fails. Looking first would
        // leave a gap in which another writer could take the name. This relies on moveFile failing
        // when the target exists.
        if (files.moveFile(temporary, path))
            return path;
        if (!files.fileExists(path))
            break; // not a clash of names: the move itself failed
    }
    // Reached when the move failed for another reason or all names were taken; without this the
    // temporary file would stay in the folder.
    files.removeItem(temporary);
    return QString();
}

void OLPowerPointProxy::addInitialChart(const std::shared_ptr<OLQuestion> &question, bool resetPosition)
{
    if (!question)
        return;
    auto results = question->initialResults();
    OLChartType kind = chartKind(question->chartType());
    if (isRankedKind(*question)) {
        // A new slide starts at the first page, hence rank 1.
        results = rankedResults(results, 1);
        kind = OLChartType::cylinder;
    }
    // The default-constructed size is empty, which leaves the generator at its own default size.
    const DrawnPicture chart = drawChart(kind, results, question, usesBullets(*question), 0.0, QSizeF());
    if (!pictureWritten(chart.path, *question))
        return;
    runMacro(OLAddInMacro::addChart(*question, chart.path, resetPosition));
    // With resetPosition false the alignment is left to the caller, as insertSlide does.
    if (question->chartType() == OLResultsChartType::horizontal && resetPosition)
        reAlignHorizontalChart(question);
}

qint64 OLPowerPointProxy::updateChart(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                                      double maxValue, qint64 startingRank, const std::function<void()> &beforeMacro)
{
    // Runs the caller's hook right before a macro goes out. It is not called when none follows:
    // for a null question, an unknown chart type or a picture that was not written.
    const auto macroFollows = [&beforeMacro] {
        if (beforeMacro)
            beforeMacro();
    };
    if (!question)
        return 0;
    // Given results win over the question's own; when both are missing, an empty set is charted.
    const auto given = results ? results : question->results();
    auto chartResults = given ? given->trimmed(question->maxResultsPerPage()) : std::make_shared<OLResults>();
    OLChartType kind = chartKind(question->chartType());
    if (isRankedKind(*question)) {
        // Ranking follows the trimming to one page: with 10 rows a page and startingRank 11 the
        // labels run from 11 to 20. It also precedes the switch, so the responses-only text of a
        // ranked question shows ranks too.
        chartResults = rankedResults(chartResults, startingRank);
        kind = OLChartType::cylinder;
    }
    switch (question->chartType()) {
    case OLResultsChartType::resultsOnly: {
        // Composed before the hook runs, so that building the text does not come between the hook
        // and the macro.
        const OLAddInMacro macro = OLAddInMacro::addResponsesOnly(
            *question, OLChartGenerator::sharedGenerator()->responsesOnlyString(chartResults, question, question->chartValueFormat()));
        macroFollows();
        runMacro(macro);
        return 0;
    }
    case OLResultsChartType::unknown:
        return 0;
    case OLResultsChartType::vertical:
    case OLResultsChartType::pie:
    case OLResultsChartType::doughnut:
    case OLResultsChartType::horizontal:
        break;
    }
    const DrawnPicture chart = drawChart(kind, chartResults, question, usesBullets(*question), maxValue, QSizeF());
    if (!pictureWritten(chart.path, *question))
        return chart.milliseconds;
    macroFollows();
    runMacro(OLAddInMacro::addChart(*question, chart.path, false));
    // Only a question without horizontal chart data is aligned again; insertSlide sets that data
    // and aligns the chart itself.
    if (question->chartType() == OLResultsChartType::horizontal && !question->horizontalChartData())
        reAlignHorizontalChart(question);
    return chart.milliseconds;
}

void OLPowerPointProxy::addResponsesOnly(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results)
{
    if (!question)
        return;
    // Changes the question for good: a later updateChart sees this type and sends text instead of
    // a picture. It is set before the macro is built from the question.
    question->setChartType(OLResultsChartType::resultsOnly);
    const auto rows = trimmedOrInitial(results, *question, kResponsesOnlyRowLimit);
    runMacro(OLAddInMacro::addResponsesOnly(
        *question, OLChartGenerator::sharedGenerator()->responsesOnlyString(rows, question, question->chartValueFormat())));
}

void OLPowerPointProxy::updateTable(const std::shared_ptr<OLQuestion> &question, const std::shared_ptr<OLResults> &results,
                                    qint64 startingRank, bool showCorrect)
{
    if (!question)
        return;
    QStringList ranks, answers;
    // The rows are not trimmed here, so the caller passes just the page to show, with startingRank
    // as its first rank. Null results still send the macro, with both lists empty.
    if (results) {
        qint64 rank = startingRank;
        for (const auto &row : results->results()) {
            // One rank and one answer are added for each row, a null row giving an empty answer,
            // so the two lists stay the same length.
            ranks << QString::number(rank++);
            answers << (row ? row->name() : QString());
        }
    }
    const CorrectLines lines = showCorrect ? correctLines(*question) : CorrectLines{};
    runMacro(OLAddInMacro::updateSlideTable(*question, ranks, answers, lines.correctAnswer, lines.correctCount));
}

void OLPowerPointProxy::updateResultSlideChart(const std::shared_ptr<OLQuestion> &question,
                                               const OLResultSlideData &resultSlideData,
                                               const std::shared_ptr<OLResults> &results)
{
    // An update arriving while a show starts is dropped, not kept for later.
    if (!question || slideShowStarting())
        return;
    // Result slides chart the question's own rows, unranked whatever its kind.
    const auto rows = trimmedOrInitial(results, *question, question->maxResultsPerPage());
    // The type comes from the result slide's data, not from the question, whose own type may
    // differ. Responses-only result slides have no picture to replace.
    if (resultSlideData.chartType == OLResultsChartType::resultsOnly)
        return;
    const DrawnPicture chart = drawChart(chartKind(resultSlideData.chartType), rows, question, false, 0.0,
                                         QSizeF(kResultSlideChartWidth, kResultSlideChartHeight));
    if (pictureWritten(chart.path, *question))
        runMacro(OLAddInMacro::updateResultSlideChart(resultSlideData.guid, resultSlideData.chartType, chart.path, *question));
}

void OLPowerPointProxy::addHotSpotPlotImage(const std::shared_ptr<OLQuestion> &question, bool showCorrectIncorrect,
                                            bool includeHotSpotAreas)
{
    // The cast yields null for a null question as well as for one of another kind, so this one
    // test covers both.
    const auto hotSpot = std::dynamic_pointer_cast<OLHotSpotQuestion>(question);
    if (!hotSpot)
        return;
    // Drawn at the image size the question holds; the image file itself is not opened.
    QString path;
    // The chart generator is not involved, so the chart kind lock is not needed.
    OLImage::drawingThread()->sync([&] {
        path = OLHotSpotPlotGenerator::sharedGenerator()->hotSpotPlotFile(hotSpot, showCorrectIncorrect, includeHotSpotAreas);
    });
    if (pictureWritten(path, *question))
        runMacro(OLAddInMacro::addHotSpotPlotImage(*question, path));
}
