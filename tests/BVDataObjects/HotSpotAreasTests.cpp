/*
 * Checks hot spot shapes, groups and areas in three ways: hit tests on points, copying, and
 * reading and writing XML. A shape keeps its edges as fractions of the image, while a hit test
 * takes the point and the image size in pixels, so the geometry tests always state both. The XML
 * tests parse text into a node tree, build the object from the root node, and compare either its
 * fields or the text it writes back. Where the number format matters, a locale scope is opened
 * before the object reads or writes.
 */
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"

#include "PointLocaleScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The edges are fractions of the image size, not pixels, in the order left, top, right, bottom.
// Nothing is checked or swapped here, so a test can pass exchanged edges or NaN. The shape has no
// pixel rectangle yet; the first hit test or updateRect() makes one.
std::shared_ptr<OLHotSpotRectangleShape> rectangle(double left, double top, double right, double bottom)
{
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    shape->setLeft(left);
    shape->setTop(top);
    shape->setRight(right);
    shape->setBottom(bottom);
    return shape;
}

// A failed parse is recorded as a test failure, but the caller still gets a node, so the
// constructors have something to read and the test runs on to its other checks. Meant for XML that
// should parse.
OLXMLNodePtr parse(const char *xml)
{
    OLXMLNodePtr node = OLXMLNode::parseDocument(QByteArray(xml));
    EXPECT_TRUE(node) << xml;
    return node ? node : OLXMLNode::element(QString());
}

QString written(const OLXMLObject &object) { return object.xmlRepresentation()->toXmlString(); }

TEST(HotSpotRectangle, ContainsPointsOnTheLeftAndTopEdgesOnly)
{
    // The four edges are fractions, while x and y are pixels in the image.
    struct Case {
        double left, top, right, bottom;
        double x, y;
        bool inside;
    };
    // Image 200 by 100; (0.25, 0.25, 0.75, 0.75) is the rectangle (50, 25, 100, 50).
    const Case cases[] = {
        {0.25, 0.25, 0.75, 0.75, 50, 25, true}, // top-left corner
        {0.25, 0.25, 0.75, 0.75, 149.99, 74.99, true},
        {0.25, 0.25, 0.75, 0.75, 150, 50, false}, // right edge
        {0.25, 0.25, 0.75, 0.75, 100, 75, false}, // bottom edge
        {0.25, 0.25, 0.75, 0.75, 150, 75, false}, // bottom-right corner
        {0.25, 0.25, 0.75, 0.75, 49.99, 30, false},
        {0.25, 0.25, 0.75, 0.75, 100, 24.99, false},
        {0.75, 0.25, 0.25, 0.75, 50, 50, true}, // left and right exchanged
        {0.75, 0.25, 0.25, 0.75, 149.99, 50, true},
        {0.75, 0.25, 0.25, 0.75, 150, 50, false},
        {0.25, 0.75, 0.75, 0.25, 100, 25, true}, // top and bottom exchanged
        {0.25, 0.75, 0.75, 0.25, 100, 75, false},
        {0.5, 0.25, 0.5, 0.75, 100, 50, false}, // zero width
        {0.25, 0.5, 0.75, 0.5, 100, 50, false}, // zero height
        {0, 0, 1, 1, 0, 0, true},
        {0, 0, 1, 1, 200, 100, false},
        {0, 0, 1, 1, 199.999, 99.999, true},
        {-1, -1, 2, 2, -10, -10, true}, // fractions are not clamped
        {NAN, 0, 1, 1, 10, 10, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom << " @ " << c.x << ","
                                        << c.y);
        // A new shape for each row, since the first hit test stores a pixel rectangle and later
        // tests on the same shape reuse it.
        auto shape = rectangle(c.left, c.top, c.right, c.bottom);
        // With left 0.75 and right 0.25 the edges lie at pixels 150 and 50. The rows expect x = 50
        // inside and x = 150 outside, so the smaller edge is the inclusive one in whichever order
        // the edges were given.
        EXPECT_EQ(shape->containsPoint(QPointF(c.x, c.y), QSizeF(200, 100)), c.inside);
    }
}

// The pixel rectangle is worked out late: absent after construction, made by the first
// containsPoint() from the size it receives, then kept. A caller whose image changes size must
// call updateRect() before the next hit test, or points are measured on the old scale.
TEST(HotSpotRectangle, KeepsTheRectangleOfTheFirstTestUntilUpdated)
{
    auto shape = rectangle(0.25, 0.25, 0.75, 0.75);
    EXPECT_FALSE(shape->rect());
    EXPECT_TRUE(shape->containsPoint(QPointF(50, 25), QSizeF(200, 100)));
    ASSERT_TRUE(shape->rect());
    EXPECT_EQ(*shape->rect(), QRectF(50, 25, 100, 50));

    // Another image size still tests against the kept rectangle.
    EXPECT_FALSE(shape->containsPoint(QPointF(200, 100), QSizeF(400, 200)));
    EXPECT_TRUE(shape->containsPoint(QPointF(149, 74), QSizeF(400, 200)));
    shape->updateRect(QSizeF(400, 200));
    // 0.25 * 400 = 100 and 0.25 * 200 = 50 give the corner, and half of each side gives 200 by
    // 100. The point (200, 100), outside the old rectangle that ended at (150, 75), is now inside.
    EXPECT_EQ(*shape->rect(), QRectF(100, 50, 200, 100));
    EXPECT_TRUE(shape->containsPoint(QPointF(200, 100), QSizeF(400, 200)));

    // The copy takes the fractions but not the kept rectangle, so it works out its own at its
    // first hit test.
    const auto copy = shape->copy();
    EXPECT_FALSE(copy->rect());
    EXPECT_EQ(copy->left(), 0.25);
    EXPECT_EQ(copy->bottom(), 0.75);
}

// The opposite direction: updateFromRect() divides the stored pixel rectangle by the image size to
// get the fractions. setRect() has to come first, because the rectangle is not an argument.
TEST(HotSpotRectangle, FractionsFromRectangle)
{
    auto shape = rectangle(0.1, 0.2, 0.3, 0.4);
    shape->updateFromRect(QSizeF(200, 100));
    EXPECT_EQ(shape->left(), 0.1); // no rectangle: nothing changes
    EXPECT_EQ(shape->bottom(), 0.4);

    // The near edges become 50 / 200 = 0.25 and 25 / 100 = 0.25, the far ones (50 + 100) / 200 =
    // 0.75 and (25 + 50) / 100 = 0.75.
    shape->setRect(QRectF(50, 25, 100, 50));
    shape->updateFromRect(QSizeF(200, 100));
    EXPECT_EQ(shape->left(), 0.25);
    EXPECT_EQ(shape->top(), 0.25);
    EXPECT_EQ(shape->right(), 0.75);
    EXPECT_EQ(shape->bottom(), 0.75);

    shape->setRect(QRectF(150, 75, -100, -50)); // a negative size counts by its magnitude
    shape->updateFromRect(QSizeF(200, 100));
    // The origin stays as given, 150 / 200 = 0.75, and the magnitude of the width is added to it:
    // (150 + 100) / 200 = 1.25. The rectangle is not turned round to start at 50, and a fraction
    // above 1 is kept.
    EXPECT_EQ(shape->left(), 0.75);
    EXPECT_EQ(shape->right(), 1.25);

    // 150 divided by a width of 0 is not finite, and the fraction takes on that value instead of
    // keeping the old one. A caller needs a real image size before this call.
    shape->updateFromRect(QSizeF(0, 0));
    EXPECT_FALSE(std::isfinite(shape->left()));
}

TEST(HotSpotGroup, ContainsAPointOfAnyOfItsShapes)
{
    OLHotSpotGroup empty;
    EXPECT_FALSE(empty.containsPoint(QPointF(1, 1), QSizeF(10, 10)));

    // A shape of the base class contains no point, so a group made only of such shapes behaves
    // like an empty one.
    OLHotSpotGroup plainOnly;
    plainOnly.shapes().append(std::make_shared<OLHotSpotShape>());
    EXPECT_FALSE(plainOnly.containsPoint(QPointF(1, 1), QSizeF(10, 10)));

    OLHotSpotGroup two;
    // In an image of 10 by 10 the rectangles cover (0, 0)-(1, 1) and (5, 5)-(10, 10). The plain
    // shape stands between them, so (8, 8) is found only if the search goes on after two misses.
    two.shapes() = {rectangle(0, 0, 0.1, 0.1), std::make_shared<OLHotSpotShape>(), rectangle(0.5, 0.5, 1, 1)};
    EXPECT_TRUE(two.containsPoint(QPointF(8, 8), QSizeF(10, 10)));
    EXPECT_TRUE(two.containsPoint(QPointF(0, 0), QSizeF(10, 10)));
    EXPECT_FALSE(two.containsPoint(QPointF(3, 3), QSizeF(10, 10)));
}

// A copy must share no group or shape with its source, and each shape must keep its dynamic type:
// copying through the base pointer must not reduce a rectangle to a plain shape.
TEST(HotSpotAreas, CopiesAreDeep)
{
    OLHotSpotAreas areas;
    auto group = std::make_shared<OLHotSpotGroup>();
    group->setName(QStringLiteral("target"));
    group->setValueType(OLAnswerValueType::correct);
    group->setValue(2.5);
    group->shapes() = {rectangle(0.1, 0.2, 0.3, 0.4), std::make_shared<OLHotSpotShape>()};
    areas.groups().append(group);

    const auto copy = areas.copy();
    ASSERT_EQ(copy->groups().size(), 1);
    const auto copiedGroup = copy->groups().first();
    // Shared pointers compare by address, so this shows a new object, while the fields below must
    // still be equal.
    EXPECT_NE(copiedGroup, group);
    EXPECT_EQ(copiedGroup->name(), group->name());
    EXPECT_EQ(copiedGroup->valueType(), OLAnswerValueType::correct);
    EXPECT_EQ(copiedGroup->value(), 2.5);
    ASSERT_EQ(copiedGroup->shapes().size(), 2);
    EXPECT_NE(copiedGroup->shapes().first(), group->shapes().first());
    EXPECT_TRUE(std::dynamic_pointer_cast<OLHotSpotRectangleShape>(copiedGroup->shapes().at(0)));
    EXPECT_FALSE(std::dynamic_pointer_cast<OLHotSpotRectangleShape>(copiedGroup->shapes().at(1)));

    // Changes the copy at three levels, a shape's edge, the group's list of shapes and the list of
    // groups, then looks for a trace of each in the source. The static cast holds because the
    // first shape was built as a rectangle.
    std::static_pointer_cast<OLHotSpotRectangleShape>(copiedGroup->shapes().first())->setLeft(0.9);
    copiedGroup->shapes().removeLast();
    copy->groups().append(std::make_shared<OLHotSpotGroup>());
    EXPECT_EQ(std::static_pointer_cast<OLHotSpotRectangleShape>(group->shapes().first())->left(), 0.1);
    EXPECT_EQ(group->shapes().size(), 2);
    EXPECT_EQ(areas.groups().size(), 1);
}

TEST(HotSpotXml, WritesTheElementsInOrder)
{
    // Edges are rounded to four decimals, 0.123456 to 0.1235, and get no trailing zeros. The
    // decimal sign is a point under the German locale too, so the same text is expected in both
    // passes.
    const QString expectedRectangle = QStringLiteral(R"(<rectangle left="0.25" top="0.5" right="0.1235" bottom="1"/>)");
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PointLocaleScope scope(locale);
        EXPECT_EQ(written(*rectangle(0.25, 0.5, 0.123456, 1)), expectedRectangle);

        // A name or value that is not set leaves its element out, while valuetype and shapes are
        // written even for an empty group.
        OLHotSpotGroup bare;
        EXPECT_EQ(written(bare), QStringLiteral("<group><valuetype>0</valuetype><shapes/></group>"));

        OLHotSpotGroup full;
        full.setName(QStringLiteral("A & B"));
        full.setValueType(OLAnswerValueType::incorrect);
        full.setValue(-0.5);
        // The plain shape leaves nothing in the output, so a group read back from this text would
        // have one shape instead of two.
        full.shapes() = {rectangle(0, 0, 0.5, 0.5), std::make_shared<OLHotSpotShape>()};
        EXPECT_EQ(written(full),
                  QStringLiteral("<group><name>A &amp; B</name><valuetype>-1</valuetype><value>-0.5</value>"
                                 "<shapes><rectangle left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\"/></shapes></group>"));

        OLHotSpotAreas areas;
        areas.groups() = {std::make_shared<OLHotSpotGroup>(), std::make_shared<OLHotSpotGroup>()};
        EXPECT_EQ(written(areas), QStringLiteral("<areas><group><valuetype>0</valuetype><shapes/></group>"
                                                 "<group><valuetype>0</valuetype><shapes/></group></areas>"));
    }
}

// Element and attribute names match in any letter case, and unknown attributes are ignored. A
// number must fill the whole attribute: a space before or after it, or text behind it, makes it
// bad. A bad number gives 0 for that edge alone and leaves the others intact.
TEST(HotSpotXml, RectangleReadsPointNumbersAndSkipsBadOnes)
{
    struct Case {
        const char *xml;
        double left, top, right, bottom;
    };
    const Case cases[] = {
        {R"(<rectangle left="0.25" top="0.5" right="0.75" bottom="abc"/>)", 0.25, 0.5, 0.75, 0},
        {R"(<Rectangle LEFT="0.1" Top="2.5e-1" right="-0.5" bottom="1" extra="9"/>)", 0.1, 0.25, -0.5, 1},
        {R"(<rectangle left=" 0.5" top="0.5 " right="" bottom="1,5x"/>)", 0, 0, 0, 0},
        {R"(<rectangle left="0.1" left="0.2"/>)", 0, 0, 0, 0}, // not well-formed: no element at all
        {R"(<circle left="0.5"/>)", 0, 0, 0, 0},
        {R"(<rectangle>0.5<left>0.5</left></rectangle>)", 0, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml);
        // Parsed directly and not through parse(), because the row with the doubled attribute is
        // expected to fail and must not be recorded as a test failure.
        OLXMLNodePtr node = OLXMLNode::parseDocument(QByteArray(c.xml));
        const OLHotSpotRectangleShape shape(node ? node : OLXMLNode::element(QString()));
        EXPECT_EQ(shape.left(), c.left);
        EXPECT_EQ(shape.top(), c.top);
        EXPECT_EQ(shape.right(), c.right);
        EXPECT_EQ(shape.bottom(), c.bottom);
        // Reading fills in only the fractions; the pixel rectangle waits for a hit test.
        EXPECT_FALSE(shape.rect());
    }
}

// One element mixes 0,25 with 0.5, so under the German locale the comma form is accepted in
// addition to the point, not in its place.
TEST(HotSpotXml, RectangleReadsTheLocaleFormOfOtherWriters)
{
    PointLocaleScope scope(PointLocaleScope::german());
    const OLHotSpotRectangleShape shape(parse(R"(<rectangle left="0,25" top="0.5" right="1" bottom="0,125"/>)"));
    EXPECT_EQ(shape.left(), 0.25);
    EXPECT_EQ(shape.top(), 0.5);
    EXPECT_EQ(shape.bottom(), 0.125);
}

TEST(HotSpotXml, GroupReadsItsChildren)
{
    // groupName and value are optional to keep a missing element apart from an empty one: without
    // a name element groupName is nullopt, with an empty one it is an empty string.
    struct Case {
        const char *name;
        const char *xml;
        std::optional<QString> groupName;
        OLAnswerValueType valueType;
        std::optional<double> value;
        int shapes;
    };
    // Repeated elements apply in document order. A valuetype of 2 matches no kind and leaves the
    // earlier one standing, while x is no number and resets it to noValue. A later empty value
    // clears an earlier one. Loose text or a comment directly inside the group makes the group
    // read nothing at all.
    const Case cases[] = {
        {"full", "<group><name>n</name><valuetype>1</valuetype><value>0.5</value><shapes><rectangle/></shapes></group>",
         QStringLiteral("n"), OLAnswerValueType::correct, 0.5, 1},
        {"incorrect", "<GROUP><ValueType>-1</ValueType></GROUP>", std::nullopt, OLAnswerValueType::incorrect, std::nullopt, 0},
        {"2 keeps the kind read before", "<group><valuetype>1</valuetype><valuetype>2</valuetype></group>", std::nullopt,
         OLAnswerValueType::correct, std::nullopt, 0},
        {"2 alone keeps noValue", "<group><valuetype>2</valuetype></group>", std::nullopt, OLAnswerValueType::noValue,
         std::nullopt, 0},
        {"x gives noValue", "<group><valuetype>1</valuetype><valuetype>x</valuetype></group>", std::nullopt,
         OLAnswerValueType::noValue, std::nullopt, 0},
        {"empty name and value", "<group><name/><value>1</value><value/></group>", QString(), OLAnswerValueType::noValue,
         std::nullopt, 0},
        {"comment among children", "<group><name>n</name><!-- c --><valuetype>1</valuetype><shapes><rectangle/></shapes></group>",
         std::nullopt, OLAnswerValueType::noValue, std::nullopt, 0},
        {"text among children", "<group>t<name>n</name></group>", std::nullopt, OLAnswerValueType::noValue, std::nullopt, 0},
        {"shapes append", "<group><shapes><circle/><rectangle/></shapes><shapes><rectangle/></shapes><other/></group>",
         std::nullopt, OLAnswerValueType::noValue, std::nullopt, 3},
        {"other element", "<areas><group/></areas>", std::nullopt, OLAnswerValueType::noValue, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OLHotSpotGroup group(parse(c.xml));
        EXPECT_EQ(group.name(), c.groupName);
        EXPECT_EQ(group.valueType(), c.valueType);
        EXPECT_EQ(group.value(), c.value);
        EXPECT_EQ(group.shapes().size(), c.shapes);
    }

    // Inside shapes, unlike directly inside the group, a comment does no harm: each child node
    // becomes an entry, and the circle and the comment both turn into plain shapes. Positions in
    // the list therefore match positions in the XML.
    const OLHotSpotGroup mixed(parse("<group><shapes><circle/><rectangle left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>"
                                     "<!-- plain --></shapes></group>"));
    ASSERT_EQ(mixed.shapes().size(), 3);
    EXPECT_FALSE(std::dynamic_pointer_cast<OLHotSpotRectangleShape>(mixed.shapes().at(0)));
    EXPECT_TRUE(std::dynamic_pointer_cast<OLHotSpotRectangleShape>(mixed.shapes().at(1)));
    EXPECT_FALSE(std::dynamic_pointer_cast<OLHotSpotRectangleShape>(mixed.shapes().at(2)));
    // With an image of 1 by 1, pixel coordinates and fractions are the same numbers.
    EXPECT_FALSE(mixed.shapes().at(0)->containsPoint(QPointF(0.5, 0.5), QSizeF(1, 1)));
    EXPECT_TRUE(mixed.shapes().at(1)->containsPoint(QPointF(0.5, 0.5), QSizeF(1, 1)));
}

// The areas element makes a group of each child whatever its name, but a group reads its content
// only from an element named group. So foo takes up a place in the list and stays at noValue,
// though it contains a 1.
TEST(HotSpotXml, AreasMakeAGroupOfEveryChild)
{
    const OLHotSpotAreas areas(parse("<areas><group><valuetype>1</valuetype></group><foo><valuetype>1</valuetype></foo>"
                                     "<group><valuetype>-1</valuetype></group></areas>"));
    ASSERT_EQ(areas.groups().size(), 3);
    EXPECT_EQ(areas.groups().at(0)->valueType(), OLAnswerValueType::correct);
    EXPECT_EQ(areas.groups().at(1)->valueType(), OLAnswerValueType::noValue);
    EXPECT_EQ(areas.groups().at(2)->valueType(), OLAnswerValueType::incorrect);

    EXPECT_TRUE(OLHotSpotAreas(parse("<group/>")).groups().isEmpty());
}

TEST(HotSpotXml, AreasRoundTripInEveryLocale)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        SCOPED_TRACE(locale.name().toStdString());
        PointLocaleScope scope(locale);
        OLHotSpotAreas areas;
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setName(QStringLiteral("Zone <1>"));
        group->setValueType(OLAnswerValueType::correct);
        group->setValue(1234.5678);
        // No edge has more than four decimals, so rounding on writing loses nothing and exact
        // comparison holds. The second rectangle reaches outside the image, and the text
        // comparison shows that its fractions survive unclamped.
        group->shapes() = {rectangle(0.1234, 0.5, 0.75, 0.9999), rectangle(-0.25, 0, 1.5, 2)};
        areas.groups() = {group, std::make_shared<OLHotSpotGroup>()};

        const QString first = written(areas);
        // constData() points into the temporary that toUtf8() returns. The temporary lives until
        // the end of this full expression, by which time the text has been parsed.
        const OLHotSpotAreas read(parse(first.toUtf8().constData()));
        EXPECT_EQ(written(read), first);
        ASSERT_EQ(read.groups().size(), 2);
        const auto shape = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(read.groups().first()->shapes().first());
        ASSERT_TRUE(shape);
        EXPECT_EQ(shape->left(), 0.1234);
        EXPECT_EQ(shape->bottom(), 0.9999);
        EXPECT_EQ(read.groups().first()->value(), 1234.5678);
        EXPECT_EQ(read.groups().first()->name(), QStringLiteral("Zone <1>"));
    }
}

} // namespace
