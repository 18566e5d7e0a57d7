// The AppleScript texts the add-in application writes: macro calls with their quoting,
// the forty macros' parameter lists, and the plain scripts of launch and slide show.

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointScripts.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

const QString kPath = QStringLiteral("/Applications/Microsoft PowerPoint.app");
const QString kGuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
// The same identity as kGuid in the form the macros receive it: dashes dropped and letters in
// upper case, so 36 characters become 32. The rows below expect this form whether a builder was
// given a question or the bare text.
const QString kWireGuid = QStringLiteral("0F8FAD5BD9CB469FA16570867728950E");

// Joins without a trailing line feed, so an expected script ends right after its last line, and
// one extra empty line in the real script fails the comparison.
QString lines(const QStringList &l) { return l.join(QLatin1Char('\n')); }

// Each question list carries a fresh identity and date of its own; the rest must match.
QStringList withStableLists(QStringList parameters)
{
    // The dot does not match a line feed here, so only a properties element that opens and closes
    // on one line is found. One broken over several lines would stay in the text, and two
    // otherwise equal question lists would compare as different.
    static const QRegularExpression properties(QStringLiteral("<properties>.*</properties>"));
    for (QString &parameter : parameters) {
        // Decoding is only a probe: a parameter that does not decode to XML stays as it was, while
        // a question list stays decoded with its properties emptied. Expected and actual
        // parameters must therefore both pass through here before they are compared.
        const QString decoded = OLString::powerPointDecodedString(parameter);
        if (decoded.startsWith(QStringLiteral("<?xml")))
            parameter = QString(decoded).replace(properties, QStringLiteral("<properties/>"));
    }
    return parameters;
}

// The values set here come back in the expected rows of the macro table: the doughnut as chart
// code 5, the 45 seconds in AddCountdownTimer, the two answers in this order as "Yes", line feed,
// "No". A change here needs the same change in those rows.
std::shared_ptr<OLMultipleChoiceQuestion> multipleChoice()
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    q->setGuid(kGuid);
    q->setText(QStringLiteral("É?"));
    q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Yes")));
    q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("No")));
    q->setCorrect(1, true);
    q->setUseBulletsOnChart(true);
    q->setNumberFormatTag(OLNumberFormatTag::oneDecimal);
    q->setChartType(OLResultsChartType::doughnut);
    q->chartColors()->setColorType(OLChartColorType::defined);
    q->setShowResults(OLShowResultsType::duringPolling);
    q->setCountdownTime(45);
    return q;
}

TEST(PowerPointScriptsTest, MacroCallHasTheFiveLinesAndAParameterClauseOnlyWithParameters)
{
    // The comparison is exact, so the leading space of the last three lines is part of what is
    // expected. With no parameters the whole clause has to be missing; an empty pair of braces
    // would fail.
    EXPECT_EQ(OLPowerPointScripts::macroCall(kPath, QStringLiteral("SendSelectedSlides"), {}),
              lines({QStringLiteral("tell application \"/Applications/Microsoft PowerPoint.app\""),
                     QStringLiteral("if it is running then"), QStringLiteral(" run VB macro macro name \"SendSelectedSlides\""),
                     QStringLiteral(" end if"), QStringLiteral(" end tell")}));
    // Numbers and booleans travel as quoted texts too, joined by a comma without a space. The
    // clause stands two spaces after the macro name.
    EXPECT_EQ(
        OLPowerPointScripts::macroCall(kPath, QStringLiteral("SetUseSocket"), {QStringLiteral("true"), QStringLiteral("14217")}),
        lines({QStringLiteral("tell application \"/Applications/Microsoft PowerPoint.app\""),
               QStringLiteral("if it is running then"),
               QStringLiteral(" run VB macro macro name \"SetUseSocket\"  list of parameters {\"true\",\"14217\"}"),
               QStringLiteral(" end if"), QStringLiteral(" end tell")}));
}

TEST(PowerPointScriptsTest, ParametersAndPathsAreEscapedAlike)
{
    // The second case tells the order of escaping apart. Backslashes doubled first and quotes
    // escaped second give three backslashes and a quote. The other way round, the backslash added
    // for the quote would be doubled as well, giving four backslashes and a bare quote that ends
    // the string early. The empty text must still give a pair of quotes, because parameters are
    // told apart by position alone.
    struct Case {
        QString text;
        QString quoted;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("\"plain\"")},
        {QStringLiteral("\\\""), QStringLiteral("\"\\\\\\\"\"")}, // backslash, quote: three backslashes and a quote
        {QStringLiteral("a\"b"), QStringLiteral("\"a\\\"b\"")},
        {QStringLiteral("C:\\x"), QStringLiteral("\"C:\\\\x\"")},
        {QStringLiteral("two\nlines"), QStringLiteral("\"two\nlines\"")}, // a line feed stays
        {QString(), QStringLiteral("\"\"")},
    };
    // Each text is tried alone and then as the first of two parameters. The brace before it and
    // the comma and "x" after it show that the quoted text ends where it should and does not
    // swallow its neighbour.
    for (const Case &c : cases) {
        EXPECT_EQ(OLPowerPointScripts::quoted(c.text), c.quoted) << c.text.toStdString();
        const auto call = OLPowerPointScripts::macroCall(kPath, QStringLiteral("M"), {c.text, QStringLiteral("x")});
        // An assertion, not an expectation: a refused script holds no value, and the next line
        // dereferences it.
        ASSERT_TRUE(call);
        EXPECT_TRUE(call->contains(QStringLiteral("{") + c.quoted + QStringLiteral(",\"x\"}"))) << call->toStdString();
    }

    // A path cannot close its string and add a command of its own.
    const QString evil = QStringLiteral("/A\" to do shell script \"touch /tmp/owned\" --\\");
    const auto script = OLPowerPointScripts::activate(evil);
    ASSERT_TRUE(script);
    // The path holds no line break, so the first line has to contain all of it. Its last character
    // is a backslash, which must come out doubled; left single it would escape the closing quote
    // and the string would run on into the next line.
    EXPECT_EQ(script->section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("tell application \"/A\\\" to do shell script \\\"touch /tmp/owned\\\" --\\\\\""));
    // The add-in's path is a second text from outside the script, apart from the application's
    // path, and needs the same escaping.
    const auto registration = OLPowerPointScripts::registerAddIn(kPath, QStringLiteral("/x/\"y\".ppam"), true);
    ASSERT_TRUE(registration);
    EXPECT_TRUE(registration->contains(QStringLiteral("register add in \"/x/\\\"y\\\".ppam\"")));
}

// Quoting leaves a line feed as it is, which is accepted for parameters such as "two\nlines"
// above. Paths follow a stricter rule: with a line break in one, the function returns no script at
// all, so callers have to test the result before they use it.
TEST(PowerPointScriptsTest, APathWithALineBreakIsRefused)
{
    const QString withFeed = QStringLiteral("/Applications/Evil\nend tell\ndo shell script \"x\"");
    EXPECT_FALSE(OLPowerPointScripts::macroCall(withFeed, QStringLiteral("GoToSlide"), {QStringLiteral("1")}));
    // A carriage return alone counts as a line break too, even though there are no parameters to
    // write.
    EXPECT_FALSE(OLPowerPointScripts::macroCall(QStringLiteral("/a\rb"), QStringLiteral("GoToSlide"), {}));
    // The application's path is a good one here, so the refusal can come only from the add-in's
    // path.
    EXPECT_FALSE(OLPowerPointScripts::registerAddIn(kPath, QStringLiteral("/add\nin.ppam"), false));
    EXPECT_FALSE(OLPowerPointScripts::runSlideShow(withFeed, false));
    EXPECT_FALSE(OLPowerPointScripts::selectLastDocumentWindow(withFeed));
    EXPECT_FALSE(OLPowerPointScripts::activate(withFeed));
    EXPECT_FALSE(OLPowerPointScripts::setFrontDocumentWindowBounds(withFeed, {}));
    EXPECT_FALSE(OLPowerPointScripts::presentationBoundsReadBack(withFeed));
    // An empty path (no installation found) still makes a script that fails harmlessly.
    EXPECT_TRUE(OLPowerPointScripts::macroCall(QString(), QStringLiteral("GoToSlide"), {QStringLiteral("1")}));
}

TEST(PowerPointScriptsTest, PlainScriptsOfLaunchAndSlideShow)
{
    const QString tell = QStringLiteral("tell application \"/Applications/Microsoft PowerPoint.app\"");
    // With true the script sets loaded to false before setting it to true, so an add-in that is
    // already loaded is unloaded first. It neither touches the start up dialog nor activates the
    // application.
    EXPECT_EQ(OLPowerPointScripts::registerAddIn(kPath, QStringLiteral("/S/BrevanoWebAddIn.ppam"), true),
              lines({tell, QStringLiteral("set myAddIn to register add in \"/S/BrevanoWebAddIn.ppam\""),
                     QStringLiteral("set loaded of myAddIn to false"), QStringLiteral("set loaded of myAddIn to true"),
                     QStringLiteral("end tell")}));
    // With false the start up dialog setting is read up to three times, each later read standing
    // in the error branch of the one before. The third has no handler around it, so if that fails
    // as well the script ends before the add-in is registered. The dialog is switched off before
    // registering and once more after loading.
    EXPECT_EQ(OLPowerPointScripts::registerAddIn(kPath, QStringLiteral("/S/BrevanoWebAddIn.ppam"), false),
              lines({tell, QStringLiteral("set showGallery to false"), QStringLiteral("try"),
                     QStringLiteral("set showGallery to start up dialog"), QStringLiteral("on error"), QStringLiteral("try"),
                     QStringLiteral("set showGallery to start up dialog"), QStringLiteral("on error"),
                     QStringLiteral("set showGallery to start up dialog"), QStringLiteral("end try"), QStringLiteral("end try"),
                     QStringLiteral("set start up dialog to false"),
                     QStringLiteral("set myAddIn to register add in \"/S/BrevanoWebAddIn.ppam\""),
                     QStringLiteral("set loaded of myAddIn to true"), QStringLiteral("set start up dialog to false"),
                     QStringLiteral("activate"), QStringLiteral("end tell")}));
    // The second argument becomes the value of "show with presenter". The settings object is
    // changed first and then run, so the show starts with that value.
    EXPECT_EQ(OLPowerPointScripts::runSlideShow(kPath, true),
              lines({tell, QStringLiteral(" set slideshowsettings to active presentation's slide show settings"),
                     QStringLiteral(" set show with presenter of slideshowsettings to true"),
                     QStringLiteral(" run slide show slideshowsettings"), QStringLiteral(" end tell")}));
    // This script asks whether the application is running and does nothing when it is not. The
    // registering and slide show scripts above have no such guard, so AppleScript starts the
    // application for them if need be.
    EXPECT_EQ(OLPowerPointScripts::selectLastDocumentWindow(kPath),
              lines({tell, QStringLiteral("if it is running then"), QStringLiteral(" select last document window"),
                     QStringLiteral(" end if"), QStringLiteral(" end tell")}));
    // The one-line form of "if" takes no "end if"; adding one would make the script fail to
    // compile.
    EXPECT_EQ(OLPowerPointScripts::activate(kPath),
              lines({tell, QStringLiteral("if it is running then activate"), QStringLiteral("end tell")}));
    // The rectangle's x, y, width and height are written in that order, each as a decimal: a
    // bottom edge would read 825.0 here, not 800.0. The inner test keeps the script from failing
    // when no document window is open.
    EXPECT_EQ(OLPowerPointScripts::setFrontDocumentWindowBounds(kPath, QRectF(0, 25, 1000, 800)),
              lines({tell, QStringLiteral("if it is running then"), QStringLiteral(" if exists front document window then"),
                     QStringLiteral("set bounds of front document window to {0.0, 25.0, 1000.0, 800.0}"),
                     QStringLiteral("end if"), QStringLiteral("end if"), QStringLiteral("end tell")}));
    // The list is set to empty before the tell block, so the return at the end has a value on each
    // path. If the application is not running or has no slide show window, the script gives the
    // empty list, which the reading side turns into a null rectangle.
    EXPECT_EQ(
        OLPowerPointScripts::presentationBoundsReadBack(kPath),
        lines({QStringLiteral("set presentationBounds to {}"), QLatin1Char(' ') + tell, QStringLiteral(" if it is running then"),
               QStringLiteral(" set slideShowWindow to slide show window of active presentation"),
               QStringLiteral(" if slideShowWindow is not equal to missing value then"),
               QStringLiteral(" set xPos to left position of slideShowWindow"),
               QStringLiteral(" set yPos to top of slideShowWindow"),
               QStringLiteral(" set slideWidth to width of slideShowWindow"),
               QStringLiteral(" set slideHeight to height of slideShowWindow"),
               QStringLiteral(" set presentationBounds to {xPos, yPos, slideWidth, slideHeight}"), QStringLiteral(" end if"),
               QStringLiteral(" end if"), QStringLiteral("end tell"), QStringLiteral(" return presentationBounds")}));
}

TEST(PowerPointScriptsTest, NumbersAndReadBack)
{
    // A whole number still gets a fraction, so 20 becomes "20.0", while a number that has one
    // keeps its shortest form: 0.1 and not a long row of digits.
    EXPECT_EQ(OLPowerPointScripts::decimalText(20), QStringLiteral("20.0"));
    EXPECT_EQ(OLPowerPointScripts::decimalText(-3.5), QStringLiteral("-3.5"));
    EXPECT_EQ(OLPowerPointScripts::decimalText(0.1), QStringLiteral("0.1"));
    // Large values are written out in full; an exponent such as 1e+21 would fail here.
    EXPECT_EQ(OLPowerPointScripts::decimalText(1e21), QStringLiteral("1000000000000000000000.0"));

    // The output must be exactly four whole numbers that fit a signed 32-bit integer; otherwise
    // the result is the null rectangle. Negative positions are valid, as on a screen left of the
    // main one. 4294967296 is 2 to the power of 32 and would turn into 0 if it were cut to 32 bits
    // instead of refused. The first two cases show that a line feed at the end is optional.
    struct Case {
        QByteArray output;
        QRectF bounds;
    } cases[] = {
        {"0, 25, 1920, 1080\n", QRectF(0, 25, 1920, 1080)},
        {"-1920, 0, 1920, 1200", QRectF(-1920, 0, 1920, 1200)},
        {"\n", QRectF()}, // the empty list: no slide-show window
        {"0, 25, 1920", QRectF()}, // three numbers
        {"0, 25, 1920, 1080, 5", QRectF()},
        {"0, 25, 1920.5, 1080", QRectF()},
        {"0, 25, 4294967296, 1080", QRectF()}, // not a 32-bit number
        {"a, b, c, d", QRectF()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OLPowerPointScripts::presentationBoundsFromOutput(c.output), c.bounds) << c.output.toStdString();
}

// Macros take their parameters by position, so each row fixes the name, the order and the spelling
// of the values. A new macro needs a row here and a higher count at the end of the test.
TEST(AddInMacroTest, EveryMacroHasItsParametersInOrder)
{
    const auto mc = multipleChoice();
    auto shortAnswer = std::make_shared<OLShortAnswerQuestion>();
    shortAnswer->setGuid(kGuid);
    shortAnswer->setText(QStringLiteral("Why"));
    // Encoded texts, colours and list XML are computed with the same helpers the application uses.
    // The rows thus check which value stands in which place, not whether the encoding itself is
    // right.
    const QString E = OLString::powerPointEncodedString(QStringLiteral("É?"));
    const QString colors = mc->chartColors()->definedColorTagString();
    OLQuestionList list;
    list.questions().append(mc);
    const QString xml = OLString::powerPointEncodedString(list.xmlString());
    // AddSlide takes all answers as one text, joined by line feeds and then encoded as a whole.
    // UpdateSlideTable works the other way round: each cell is encoded first and the results are
    // joined with a plain |##|.
    const QString yesNo = OLString::powerPointEncodedString(QStringLiteral("Yes\nNo"));
    const QString enc1 = OLString::powerPointEncodedString(QStringLiteral("1"));
    // Goes with the label "Correct:" in the UpdateSlideTable row. The label starts at 0 and is 8
    // characters long, hence "0" and "8" after the text. The second line of that row is left empty
    // and gives "", "-1", "-1".
    const QString encAnswer = OLString::powerPointEncodedString(QStringLiteral("Correct: Yes"));

    struct Case {
        OLAddInMacro macro;
        QString name;
        QStringList parameters;
    };
    const QString G = kWireGuid;
    // Booleans have two spellings: AddSlide and SetUseSocket write "true", AddChart and
    // UpdateQuestionXML "True". Keep each as its row has it. UpdateResultSlideChart takes the
    // chart type from its argument, so pie gives "3" although the question itself is a doughnut,
    // and AddResponsesOnly writes "9", the code for results only, for the same question.
    // DeleteResultSlides packs all identities into one parameter, separated by a bar.
    const QList<Case> cases{
        {OLAddInMacro::addSlide(mc), "AddSlide", {"MultiChoiceSlide", G, E, yesNo, xml, "true"}},
        {OLAddInMacro::addSlide(shortAnswer),
         "AddSlide",
         {toRawValue(shortAnswer->slideType()), G, OLString::powerPointEncodedString("Why"), "",
          OLAddInMacro::encodedQuestionListXml(shortAnswer), "false"}},
        {OLAddInMacro::addHotSpotSlide(mc, "/i.png"), "AddHotSpotSlide", {"MultiChoiceSlide", G, E, xml, "true", "/i.png"}},
        {OLAddInMacro::addTables(*mc), "AddTables", {G}},
        {OLAddInMacro::addChart(*mc, "/c.png", true),
         "AddChart",
         {G, "MULTIPLE_CHOICE", "/c.png", "5", "1", "1", "DEFINED", colors, "True"}},
        {OLAddInMacro::addChart(*shortAnswer, "/c.png", false),
         "AddChart",
         {G, toRawValue(shortAnswer->type()), "/c.png", "0", QString::number(toRawValue(shortAnswer->numberFormatTag())), "0",
          "SCHEME", shortAnswer->chartColors()->definedColorTagString(), "False"}},
        {OLAddInMacro::addResponsesOnly(*mc, "50%\n50%"), "AddResponsesOnly", {G, "50%\n50%", "9", "1", "1", "DEFINED", colors}},
        {OLAddInMacro::reAlignHorizontalChartForSlide(*mc), "ReAlignHorizontalChartForSlide", {G}},
        {OLAddInMacro::addWordCloudImageToSlidesWithGUID(*mc, "/w.png"),
         "AddWordCloudImageToSlidesWithGUID",
         {G, "/w.png", "DEFINED", colors}},
        {OLAddInMacro::addHotSpotPlotImage(*mc, "/h.png"), "AddHotSpotPlotImage", {G, "/h.png"}},
        {OLAddInMacro::updateSlideTable(*mc, {"1", "2"}, {"a", "b"},
                                        OLAddInMacro::TableLine::labelled("Correct: Yes", "Correct:"), {}),
         "UpdateSlideTable",
         {G, enc1 + "|##|" + OLString::powerPointEncodedString("2"),
          OLString::powerPointEncodedString("a") + "|##|" + OLString::powerPointEncodedString("b"), encAnswer, "0", "8", "", "-1",
          "-1"}},
        {OLAddInMacro::clearCurrentSlideTable(), "ClearCurrentSlideTable", {}},
        {OLAddInMacro::updateResultSlideChart(kGuid, OLResultsChartType::pie, "/r.png", *mc),
         "UpdateResultSlideChart",
         {G, "3", "/r.png", "0", "1", "DEFINED", colors}},
        {OLAddInMacro::insertResultSlide(*mc), "InsertResultSlide", {G, E}},
        {OLAddInMacro::deleteResultSlides({kGuid, "11111111-2222-3333-4444-555555555555"}),
         "DeleteResultSlides",
         {G + "|11111111222233334444555555555555"}},
        {OLAddInMacro::updateQuestionXML(mc),
         "UpdateQuestionXML",
         {G, xml, "1", "1", "True", "MultiChoiceSlide", "DEFINED", colors}},
        {OLAddInMacro::updateChartType(*mc), "UpdateChartType", {G, "5"}},
        {OLAddInMacro::updateShapeVisibility(*mc, true, false, true, false),
         "UpdateShapeVisibility",
         {G, "true", "false", "true", "false"}},
        {OLAddInMacro::addCorrectAnswerIndicatorToSlide(*mc, "5", "01"), "AddCorrectAnswerIndicatorToSlide", {G, "5", "01"}},
        {OLAddInMacro::removeCorrectAnswerIndicatorFromSlide(*mc), "RemoveCorrectAnswerIndicatorFromSlide", {G}},
        {OLAddInMacro::addCountdownTimer(*mc), "AddCountdownTimer", {G, "0", "45"}},
        {OLAddInMacro::removeCountdownTimer(*mc), "RemoveCountdownTimer", {G}},
        {OLAddInMacro::setCountdownTime(-1), "SetCountdownTime", {"-1"}},
        {OLAddInMacro::updateResultsIndex(*mc, 2), "UpdateResultsIndex", {G, "2"}},
        {OLAddInMacro::advanceSlide(false, true), "AdvanceSlide", {"false", "true"}},
        {OLAddInMacro::goToSlide(14217), "GoToSlide", {"14217"}},
        {OLAddInMacro::sendCurrentSlideInfo("RefreshTaskPane"), "SendCurrentSlideInfo", {"RefreshTaskPane"}},
        {OLAddInMacro::sendSelectedSlides(), "SendSelectedSlides", {}},
        {OLAddInMacro::getPresentationInfo("OLToolbarRefresh"), "GetPresentationInfo", {"OLToolbarRefresh"}},
        {OLAddInMacro::refreshSlides("OLToolbarRefresh"), "RefreshSlides", {"OLToolbarRefresh"}},
        {OLAddInMacro::sendThemeColors("Initialize"), "SendThemeColors", {"Initialize"}},
        {OLAddInMacro::convertPCSlides(), "ConvertPCSlides", {}},
        {OLAddInMacro::sendBetaAddInSlideData(), "SendBetaAddInSlideData", {}},
        {OLAddInMacro::slideShowStarted(), "SlideShowStarted", {}},
        {OLAddInMacro::showHidePresentation(), "ShowHidePresentation", {}},
        {OLAddInMacro::resetAnimationTimelineForCurrentSlide(), "ResetAnimationTimelineForCurrentSlide", {}},
        {OLAddInMacro::addHotSpotAreaToSlide(*mc), "AddHotSpotAreaToSlide", {G}},
        {OLAddInMacro::clearHotSpotAreasFromSlide(*mc), "ClearHotSpotAreasFromSlide", {G}},
        {OLAddInMacro::setUseSocket(false, 14217), "SetUseSocket", {"false", "14217"}},
        {OLAddInMacro::setPaths("", "/H/HotSpotImages"), "SetPaths", {"", "/H/HotSpotImages"}},
        {OLAddInMacro::setShapeDescriptionText({"A", "B", "C", "D", "E", "F", "G", "H", "I"}),
         "SetShapeDescriptionText",
         {"&#65;", "&#66;", "&#67;", "&#68;", "&#69;", "&#70;", "&#71;", "&#72;", "&#73;"}},
        {OLAddInMacro::setPresentationInfo("1.2.3", "Brevano web for PowerPoint"),
         "SetPresentationInfo",
         {"8", "1.2.3", "Brevano web for PowerPoint"}},
    };
    QSet<QString> names;
    for (const Case &c : cases) {
        EXPECT_EQ(c.macro.name, c.name);
        EXPECT_EQ(withStableLists(c.macro.parameters), withStableLists(c.parameters)) << c.name.toStdString();
        names.insert(c.name);
        // Encoded texts never carry a quote or a backslash, so they pass the quoting as they are.
        const auto script = OLPowerPointScripts::macroCall(kPath, c.macro.name, c.macro.parameters);
        ASSERT_TRUE(script);
        // The expected call is built from the macro's own parameters, not from the row's. The
        // fresh identity and date inside a question list are then the same on both sides, and the
        // script can be compared in full without evening them out.
        QStringList quoted;
        for (const QString &p : c.macro.parameters)
            quoted << OLPowerPointScripts::quoted(p);
        const QString call =
            QStringLiteral(" run VB macro macro name \"") + c.name + QLatin1Char('"')
            + (c.macro.parameters.isEmpty() ? QString() : QStringLiteral("  list of parameters {") + quoted.join(',') + '}');
        EXPECT_EQ(*script, QStringLiteral("tell application \"") + kPath + QStringLiteral("\"\nif it is running then\n") + call
                               + QStringLiteral("\n end if\n end tell"));
    }
    // Counts distinct names, not rows: AddSlide and AddChart appear twice each, so 42 rows give 40
    // names. A second row for a macro already listed leaves the number as it is.
    EXPECT_EQ(names.size(), 40);
}

TEST(AddInMacroTest, ChartCodesAndTableLines)
{
    // An unknown type shares code "0" with the vertical chart, so a code cannot be turned back
    // into a type with certainty.
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::unknown), QStringLiteral("0"));
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::resultsOnly), QStringLiteral("9"));
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::vertical), QStringLiteral("0"));
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::pie), QStringLiteral("3"));
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::doughnut), QStringLiteral("5"));
    EXPECT_EQ(OLAddInMacro::chartCode(OLResultsChartType::horizontal), QStringLiteral("1"));
    // A label that does not occur in the text gives -1 for both start and length, so a start of 0
    // keeps its meaning of a label at the very beginning.
    const auto none = OLAddInMacro::TableLine::labelled(QString(), QStringLiteral("Correct:"));
    EXPECT_EQ(none.labelStart, -1);
    EXPECT_EQ(none.labelLength, -1);
    // Encoded parameters hold neither quotes nor backslashes.
    const QString encoded = OLAddInMacro::encoded(QStringLiteral("\"\\\n"));
    // The line feed has to go as well, which sets encoding apart from quoting: quoting escapes the
    // first two characters but lets a line feed through.
    EXPECT_FALSE(encoded.contains('"') || encoded.contains('\\') || encoded.contains('\n')) << encoded.toStdString();
}

} // namespace
