/*
 * Tests the hot spot question as a whole: sorting answers into a Correct and an Incorrect row,
 * listing the answer points, and storing the question as XML and JSON. Answers arrive as fractions
 * of the image. results() and responsePoints() scale them by the size set on image() and test them
 * against the groups of hotSpotAreas(), so a test sets up both before it asks for either. XML
 * carries image and areas through a round trip, while JSON leaves them out.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"

#include "ModelKindsTestSupport.h"
#include "PointLocaleScope.h"

#include <gtest/gtest.h>

namespace {

using namespace modelkinds;

// Builds a group with a single rectangle, its edges given as fractions of the image. Each call
// makes new objects, so two questions do not share a shape or the pixel rectangle it keeps after a
// hit test.
std::shared_ptr<OLHotSpotGroup> groupWith(double left, double top, double right, double bottom,
                                          OLAnswerValueType valueType = OLAnswerValueType::correct)
{
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    shape->setLeft(left);
    shape->setTop(top);
    shape->setRight(right);
    shape->setBottom(bottom);
    auto group = std::make_shared<OLHotSpotGroup>();
    group->setValueType(valueType);
    group->shapes().append(shape);
    return group;
}

// x and y are fractions, not pixels: 0.75 in an image 400 wide is pixel 300. The device tells the
// answers apart, and a second point from the same device takes the place of the first.
void addPoint(OLHotSpotQuestion &question, const QString &device, double x, double y)
{
    question.addResponse(std::make_shared<OLResponse>(device, OLPoint(x, y)));
}

TEST(HotSpotQuestion, NewQuestion)
{
    // The defaults ask for a countdown timer, so the check of hasCountdownTimer() below shows that
    // this question type does not take that setting over. The scope is opened before the question
    // is built.
    auto defaults = std::make_shared<OLQuestionDefaults>();
    defaults->setShowCountdownTimer(true);
    DefaultsScope scope(defaults);
    const OLHotSpotQuestion question;
    EXPECT_EQ(question.type(), OLQuestionType::hotSpot);
    EXPECT_EQ(question.slideType(), OLSlideType::hotSpot);
    EXPECT_EQ(question.liveResultsInterval(), 2.0);
    EXPECT_FALSE(question.hasCountdownTimer());
    // typeid on the dereferenced pointers compares dynamic types, so even a subclass of
    // OLQuestionOptions would fail here.
    EXPECT_EQ(typeid(*question.options()), typeid(OLQuestionOptions));
    EXPECT_FALSE(question.hasCorrectAnswers());
    EXPECT_FALSE(question.allowsChartFormatToggle());
    EXPECT_EQ(question.maxResultsPerPage(), 10);
    EXPECT_EQ(question.image()->path(), QString());
    EXPECT_EQ(question.image()->size(), QSizeF(0, 0));
    EXPECT_EQ(question.imageName(QStringLiteral("jpeg")), QStringLiteral("hotspot.jpeg"));
    EXPECT_EQ(OLHotSpotQuestion::allowedFileTypes(), (QStringList{"png", "bmp", "gif", "jpg", "jpeg"}));
    // Before any answer the initial results show one in each row, which makes a count of 2. The
    // initial() flag is what tells these sample numbers from a real tally.
    EXPECT_EQ(rows(*question.initialResults()), (QList<Row>{{"Correct", 1, true}, {"Incorrect", 1, false}}));
    EXPECT_EQ(question.initialResults()->responseCount(), 2);
    EXPECT_TRUE(question.initialResults()->initial());
}

TEST(HotSpotQuestion, TalliesPointsOnTheEdges)
{
    struct Case {
        const char *name;
        double x, y;
        bool correct;
    };
    // Image 400 by 300; the correct area is the lower-right quarter (200, 150)-(400, 300).
    const Case cases[] = {
        {"inside", 0.75, 0.75, true},
        {"top-left corner of the area", 0.5, 0.5, true},
        {"right and bottom edges of the image", 1.0, 1.0, false},
        {"outside", 0.25, 0.9, false},
        {"just left of the area", 0.4999, 0.75, false},
        {"off the image", 1.5, 1.5, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new question for each row, so that neither an answer nor a kept pixel rectangle
        // carries over from the row before.
        OLHotSpotQuestion question;
        question.image()->setSize(QSizeF(400, 300));
        question.hotSpotAreas()->groups().append(groupWith(0.5, 0.5, 1, 1));
        addPoint(question, QStringLiteral("d1"), c.x, c.y);
        // (0.5, 0.5) scales to (200, 150), the inclusive corner of the area. (1, 1) scales to
        // (400, 300), on its exclusive right and bottom edges, so the far corner of the image
        // counts as incorrect although the area reaches up to it.
        EXPECT_EQ(rows(*question.results()),
                  (QList<Row>{{"Correct", c.correct ? 1 : 0, true}, {"Incorrect", c.correct ? 0 : 1, false}}));
        const auto points = question.responsePoints(true);
        ASSERT_EQ(points.size(), 1);
        // Points come back in pixels and are not clamped: the row off the image gives 1.5 * 400 =
        // 600 and 1.5 * 300 = 450.
        EXPECT_EQ(points.first()->point(), QPointF(c.x * 400, c.y * 300));
        EXPECT_EQ(points.first()->value(), c.correct ? OLAnswerValueType::correct : OLAnswerValueType::incorrect);
    }
}

TEST(HotSpotQuestion, CountsEveryResponseAgainstAnyGroup)
{
    OLHotSpotQuestion question;
    question.image()->setSize(QSizeF(100, 100));
    // A group's value kind plays no part: a point inside any group is correct.
    question.hotSpotAreas()->groups() = {groupWith(0, 0, 0.1, 0.1, OLAnswerValueType::incorrect),
                                         groupWith(0.5, 0.5, 1, 1, OLAnswerValueType::noValue)};
    EXPECT_TRUE(question.hasCorrectAnswers());

    // Without answers responseCount() is 1, not 0, while both rows show 0. It therefore cannot be
    // used to find out whether anyone has answered.
    const auto empty = question.results();
    EXPECT_EQ(empty->responseCount(), 1);
    EXPECT_EQ(rows(*empty), (QList<Row>{{"Correct", 0, true}, {"Incorrect", 0, false}}));

    addPoint(question, QStringLiteral("a"), 0.05, 0.05);
    addPoint(question, QStringLiteral("b"), 0.2, 0.2);
    addPoint(question, QStringLiteral("b"), 0.7, 0.7); // replaces b's earlier point
    question.addResponse(QStringLiteral("c"), QStringLiteral("a text, no point"));
    addPoint(question, QStringLiteral("d"), 0.3, 0.3);
    // The point of a lands at (5, 5) in the first area and the later point of b at (70, 70) in the
    // second, which makes two correct. d misses both areas, and c has no point to test but still
    // counts as incorrect, so the rows add up to the four devices.
    const auto results = question.results();
    EXPECT_EQ(results->responseCount(), 4);
    EXPECT_EQ(rows(*results), (QList<Row>{{"Correct", 2, true}, {"Incorrect", 2, false}}));
    EXPECT_FALSE(results->initial());

    EXPECT_EQ(question.responsePoints(true).size(), 3); // the text response gives no point
    // With false the points come back without a verdict, even those inside an area.
    for (const auto &point : question.responsePoints(false))
        EXPECT_EQ(point->value(), OLAnswerValueType::noValue);

    // With no groups left nothing can be hit, so all four answers fall into the Incorrect row. The
    // points, however, report noValue and not incorrect: they are judged only when there are areas
    // to judge them by.
    question.hotSpotAreas()->groups().clear();
    EXPECT_FALSE(question.hasCorrectAnswers());
    EXPECT_EQ(rows(*question.results()), (QList<Row>{{"Correct", 0, true}, {"Incorrect", 4, false}}));
    for (const auto &point : question.responsePoints(true))
        EXPECT_EQ(point->value(), OLAnswerValueType::noValue);
}

TEST(HotSpotQuestion, XmlImageAndAreas)
{
    OLHotSpotQuestion question;
    question.image()->setPath(QStringLiteral("/images/a & b.png"));
    question.image()->setSize(QSizeF(1024.9, 768.2));
    // The size is cut to whole pixels on writing, 1024.9 to 1024, so a fraction does not survive a
    // round trip. The path becomes the text of the element, and with no groups no areas element
    // follows the image.
    const QString noAreas = question.xmlRepresentation()->toXmlString();
    EXPECT_TRUE(noAreas.endsWith(QStringLiteral("<image width=\"1024\" height=\"768\">/images/a &amp; b.png</image></hotspot>")))
        << noAreas.toStdString();
    const OLHotSpotQuestion readNoAreas(parse(noAreas));
    EXPECT_TRUE(readNoAreas.hotSpotAreas()->groups().isEmpty());
    EXPECT_EQ(readNoAreas.image()->path(), QStringLiteral("/images/a & b.png"));
    EXPECT_EQ(readNoAreas.image()->size(), QSizeF(1024, 768));

    struct ImageCase {
        const char *xml;
        double width, height;
    };
    // Image sizes are read more loosely than rectangle edges. Leading space is skipped and the
    // number ends at the first character that does not fit, so " 640px" gives 640 and "1,5" gives
    // 1. Text without a number gives 0, and a negative size is kept.
    const ImageCase images[] = {
        {R"(<image width=" 640px" height="480.5">p</image>)", 640, 480.5},
        {R"(<IMAGE WIDTH="1e3" Height="abc"/>)", 1000, 0},
        {R"(<image width="-20" height="+7"/>)", -20, 7},
        {R"(<image width="" height="1,5"/>)", 0, 1},
        {R"(<picture width="5" height="5"/>)", 0, 0},
    };
    for (const auto &c : images) {
        SCOPED_TRACE(c.xml);
        const OLHotSpotImage image(parse(QString::fromUtf8(c.xml)));
        EXPECT_EQ(image.size().width(), c.width);
        EXPECT_EQ(image.size().height(), c.height);
    }

    // A damaged size still writes a readable document.
    OLHotSpotImage damaged;
    damaged.setSize(QSizeF(qQNaN(), qInf()));
    const QString written = damaged.xmlRepresentation()->toXmlString();
    // NaN is written as 0. Infinity becomes the largest double below 2 to the power of 63, which
    // is 2^63 - 1024, a value that still fits a signed 64-bit integer.
    EXPECT_EQ(written, QStringLiteral("<image width=\"0\" height=\"9223372036854774784\"/>"));
}

TEST(HotSpotQuestion, DocumentRoundTripKeepsUnknownChildrenInEveryLocale)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PointLocaleScope scope(locale);
        OLHotSpotQuestion question;
        question.setText(QStringLiteral("Where?"));
        question.setCorrectPoints(1.5);
        question.image()->setPath(QStringLiteral("hotspot.png"));
        question.image()->setSize(QSizeF(800, 600));
        question.hotSpotAreas()->groups() = {groupWith(0.125, 0.25, 0.5, 0.75), groupWith(0.6, 0.6, 0.9999, 1)};
        QString document = question.xmlString();
        // Plants an element that the question does not know in front of the known ones.
        document.replace(QStringLiteral("<questiontext>"), QStringLiteral("<future kind=\"x\"><deep/></future><questiontext>"));

        const auto read = OLXMLObject::fromXmlString<OLHotSpotQuestion>(document);
        EXPECT_EQ(read->text(), QStringLiteral("Where?"));
        EXPECT_EQ(read->correctPoints(), 1.5);
        ASSERT_EQ(read->hotSpotAreas()->groups().size(), 2);
        const QString again = read->xmlString();
        // The unknown element is kept whole but moves behind the areas. The first trip thus
        // changes the order, and only from this text on is the output expected to stay the same,
        // for another trip and for a copy.
        EXPECT_TRUE(again.endsWith(QStringLiteral("</areas><future kind=\"x\"><deep/></future></hotspot>")))
            << again.toStdString();
        EXPECT_EQ(OLXMLObject::fromXmlString<OLHotSpotQuestion>(again)->xmlString(), again);
        EXPECT_EQ(read->copy()->xmlString(), again);
    }
}

TEST(HotSpotQuestion, CopyIsDeepAndJsonCarriesNoImage)
{
    OLHotSpotQuestion question;
    question.image()->setPath(QStringLiteral("a.png"));
    question.image()->setSize(QSizeF(10, 20));
    question.hotSpotAreas()->groups().append(groupWith(0, 0, 1, 1));
    addPoint(question, QStringLiteral("d"), 0.5, 0.5);

    // Image and areas are new objects in the copy, so clearing the one and renaming the other
    // leaves the source alone. The answers come along too.
    const auto copy = question.copy();
    EXPECT_NE(copy->image(), question.image());
    EXPECT_EQ(copy->image()->path(), QStringLiteral("a.png"));
    EXPECT_EQ(copy->image()->size(), QSizeF(10, 20));
    copy->hotSpotAreas()->groups().clear();
    copy->image()->setPath(QStringLiteral("b.png"));
    EXPECT_EQ(question.hotSpotAreas()->groups().size(), 1);
    EXPECT_EQ(question.image()->path(), QStringLiteral("a.png"));
    EXPECT_EQ(copy->responseCount(), 1);

    // The decoded question keeps its guid and type but has an empty image and no areas, so JSON
    // alone is not enough to tally answers against the areas.
    const auto decoded = OLHotSpotQuestion::fromJson(question.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->guid(), question.guid());
    EXPECT_EQ(decoded->type(), OLQuestionType::hotSpot);
    EXPECT_EQ(decoded->image()->path(), QString());
    EXPECT_EQ(decoded->image()->size(), QSizeF(0, 0));
    EXPECT_TRUE(decoded->hotSpotAreas()->groups().isEmpty());
    // A JSON array is no question, and fromJson() reports that with an empty result instead of a
    // question full of defaults.
    EXPECT_FALSE(OLHotSpotQuestion::fromJson(json("[1]")));
}

// No field values are compared here. Each document has to get through reading, tallying and
// writing, and the text written must parse again.
TEST(HotSpotQuestion, HostileElementsReadToDefaults)
{
    const char *hostile[] = {
        "<hotspot><image width=\"1e999999\">x</image><areas><group><shapes><rectangle left=\"nan\" right=\"inf\"/>"
        "</shapes></group>text<!-- c --></areas></hotspot>",
        "<hotspot><areas/><areas><x/><y/></areas><image/><image><image/></image></hotspot>",
        "<hotspot>only text</hotspot>",
        "<multichoice><image width=\"5\"/></multichoice>",
    };
    for (const char *xml : hostile) {
        SCOPED_TRACE(xml);
        OLHotSpotQuestion question(parse(QString::fromUtf8(xml)));
        // Gives the tally a point to work on, so that the hit test also runs against the rectangle
        // whose edges were given as nan and inf.
        addPoint(question, QStringLiteral("d"), 0.5, 0.5);
        (void)question.results();
        (void)question.responsePoints(true);
        const QString written = question.xmlString();
        EXPECT_TRUE(OLXMLNode::parseDocument(written.toUtf8())) << written.toStdString();
    }
}

} // namespace
