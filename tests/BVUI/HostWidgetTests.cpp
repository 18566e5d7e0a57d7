/*
 * Tests the widgets that host segmented and text field cells. Pointer events are sent straight to
 * the segmented control, and the outcome is checked in three places: the selected segment in its
 * cell, the segmentSelected signal and the drawn accent bar. The text field is checked for what it
 * takes from its cell, namely margins, text colour and the box drawn behind the text.
 */
#include "UITestHelpers.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Buttons/OLSegmentedControl.h"
#include "BVUI/UI/TextFields/OLErrorTextFieldCell.h"
#include "BVUI/UI/TextFields/OLTextField.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <vector>

TEST(SegmentedControl, clickSelectsSegmentUnderPointer)
{
    OLSegmentedControl control;
    control.resize(300, 30);
    control.cell().setSegmentCount(3);
    std::vector<int> reported;
    QObject::connect(&control, &OLSegmentedControl::segmentSelected, [&](int s) { reported.push_back(s); });

    // Three equal segments of a 300 wide control are 100 each. A left edge belongs to its segment,
    // so x = 100 is already segment 1, while the right edge of the control is outside: 299 is
    // segment 2 and 300 gives -1.
    const struct {
        qreal x;
        int segment;
    } cases[] = {{10, 0}, {100, 1}, {299, 2}, {-4, -1}, {300, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(control.segmentAt(QPointF(c.x, 10)), c.segment) << c.x;

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 10), QPointF(150, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    EXPECT_EQ(control.cell().selectedSegment(), 1);
    EXPECT_EQ(reported, std::vector<int>{1});
    EXPECT_TRUE(sameColor(pixel(renderWidget(control), 150, 28), OLColor::accent1()));
}

TEST(SegmentedControl, aSegmentWithoutWidthTakesNoRoomAndADisabledOneIgnoresClicks)
{
    OLSegmentedControl control;
    control.resize(300, 30);
    auto &cell = control.cell();
    cell.setSegmentCount(3);
    cell.setWidth(0, 0);
    EXPECT_EQ(cell.segmentFrame(0, QRectF(control.rect())).width(), 0);
    // The two segments without a set width share what is left: (300 - 0) / 2 = 150 each.
    EXPECT_EQ(cell.segmentFrame(1, QRectF(control.rect())), QRectF(0, 0, 150, 30));
    EXPECT_EQ(cell.segmentFrame(2, QRectF(control.rect())), QRectF(150, 0, 150, 30));
    EXPECT_EQ(control.segmentAt(QPointF(0, 10)), 1); // nothing falls on the empty segment

    std::vector<int> reported;
    QObject::connect(&control, &OLSegmentedControl::segmentSelected, [&](int s) { reported.push_back(s); });
    // Clearing the width gives segment 0 its share back, so the click at x = 10 lands on it; at
    // zero width the click would have reached segment 1.
    cell.setWidth(std::nullopt, 0);
    cell.setEnabled(false, 0);
    cell.setSelectedSegment(2);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &press);
    EXPECT_EQ(cell.selectedSegment(), 2);
    // Also shows that selecting through the cell, as done above, sends no signal.
    EXPECT_TRUE(reported.empty());
    EXPECT_FALSE(cell.isEnabled(0));
    EXPECT_TRUE(cell.isEnabled(1));
    EXPECT_FALSE(cell.isEnabled(5));
}

TEST(TextFieldHost, drawsCellBoxBehindEditableText)
{
    OLTextField field(std::make_shared<OLErrorTextFieldCell>());
    field.resize(200, 30);
    EXPECT_EQ(field.textMargins().left(), 15);
    EXPECT_EQ(field.palette().color(QPalette::Text), OLColor::errorText());
    field.setPlaceholderText(QStringLiteral("Required"));
    const QImage image = renderWidget(field);
    // Three probes from the outside in: x = 1 is outside the box and transparent, x = 4 is on its
    // border, and (100, 6) is inside it, above the line of text.
    EXPECT_TRUE(sameColor(pixel(image, 4, 15), OLColor::errorBorder()));
    EXPECT_TRUE(sameColor(pixel(image, 100, 6), OLColor::errorBackground()));
    EXPECT_EQ(pixel(image, 1, 15).alpha(), 0);

    OLTextField fallback(nullptr); // a missing cell falls back to the plain one
    EXPECT_NE(fallback.cell(), nullptr);
}
