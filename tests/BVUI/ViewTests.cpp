/*
 * Exercises the custom views, menus, plain-text helpers and table header by sending them events
 * and reading back the pixels they draw. Mouse and hover events are delivered directly, so no real
 * pointer is involved, and clicks travel from a view to a weakly held delegate that records them.
 * Menus and tool tips have to be on screen before they are examined, since their geometry and
 * laid-out text come from being shown. Spinner and menu tests wait with a time limit, as those
 * changes arrive through the event loop.
 */
#include "UITestHelpers.h"
#include "support/MarkupText.h"
#include "support/RenderInk.h"
#include "support/TestSupport.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "BVUI/UI/Views/OLCustomLineView.h"
#include "BVUI/UI/Views/OLCustomView.h"
#include "BVUI/UI/Views/OLHeaderMenuItem.h"
#include "BVUI/UI/Views/OLMenu.h"
#include "BVUI/UI/Views/OLPlainText.h"
#include "BVUI/UI/Views/OLSpinningIndicator.h"
#include "BVUI/UI/Views/OLTableHeaderView.h"
#include "BVUI/UI/Windows/OLCustomSegue.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTableWidget>

#include <cmath>
#include <vector>

TEST(CustomView, roundsOnlyFlaggedCorners)
{
    // The order matters: the values index cornerPixels, and the odd ones are the right-hand
    // corners, which the step along the edge below relies on.
    enum Corner { topLeft, topRight, bottomLeft, bottomRight };
    // One pixel in from each corner of the 100 by 50 view, whose last column is 99 and last row
    // 49.
    const QPoint cornerPixels[] = {{1, 1}, {98, 1}, {1, 48}, {98, 48}};
    for (int flagged = 0; flagged < 4; ++flagged) {
        OLCustomView view;
        view.resize(100, 50);
        view.setBackgroundColor(Qt::blue);
        switch (flagged) {
        case topLeft:
            view.setRoundTopLeft(true);
            break;
        case topRight:
            view.setRoundTopRight(true);
            break;
        case bottomLeft:
            view.setRoundBottomLeft(true);
            break;
        case bottomRight:
            view.setRoundBottomRight(true);
            break;
        }
        // One rounded corner is enough to give up the layer, so the fill seen below is painted by
        // the view itself.
        EXPECT_FALSE(view.wantsLayer());
        const QImage image = renderWidget(view);
        for (int corner = 0; corner < 4; ++corner) {
            const QColor c = pixel(image, cornerPixels[corner].x(), cornerPixels[corner].y());
            // The flagged corner's pixel lies outside the arc and stays clear, while the other
            // three must be filled right into the corner.
            if (corner == flagged)
                EXPECT_EQ(c.alpha(), 0) << flagged;
            else
                EXPECT_TRUE(sameColor(c, Qt::blue)) << flagged << corner;
        }
        // 15 points in from a rounded corner along its edge the fill is solid again.
        const QPoint along = cornerPixels[flagged] + QPoint(flagged % 2 ? -15 : 15, 0);
        // For the top right corner this is (98 - 15, 1) = (83, 1), past the end of the arc.
        EXPECT_TRUE(sameColor(pixel(image, along.x(), along.y()), Qt::blue));
    }
}

TEST(CustomView, layerColourShowsOnlyWithoutRoundedCorners)
{
    OLCustomView view;
    view.resize(60, 40);
    // A new view wants a layer but has no colour for it, which is not the same as having a
    // transparent one.
    EXPECT_TRUE(view.wantsLayer());
    EXPECT_FALSE(view.layerBackgroundColor().has_value());
    EXPECT_EQ(renderWidget(view).pixel(30, 20), 0u); // nothing drawn yet

    view.setBackgroundColor(Qt::red);
    EXPECT_TRUE(sameColor(pixel(renderWidget(view), 0, 0), Qt::red));
    view.setRoundTopLeft(true);
    // The background colour is still red; the corner is clear because the square layer no longer
    // fills it.
    EXPECT_EQ(pixel(renderWidget(view), 1, 1).alpha(), 0);
    // Clearing the last flag brings the square layer back.
    view.setRoundTopLeft(false);
    EXPECT_TRUE(view.wantsLayer());
    EXPECT_TRUE(sameColor(pixel(renderWidget(view), 0, 0), Qt::red));

    OLCustomLineView line;
    // The line view brings its own grey, both as background and as layer colour, without any
    // setter being called.
    EXPECT_EQ(line.backgroundColor(), OLColor::customGray1());
    EXPECT_EQ(line.layerBackgroundColor(), OLColor::customGray1());
}

namespace {
// Keeps the reported indices in order, so a test can check how often a click arrived as well as
// which view sent it.
struct RecordingDelegate : OLClickableViewDelegate {
    std::vector<int> clicks;
    void viewClicked(int withIndex) override { clicks.push_back(withIndex); }
};

// Sends a press without a release. Delivery is synchronous, so the delegate has been called by the
// time this returns.
void sendPress(QWidget &view)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
}
} // namespace

TEST(ClickableView, reportsIndexOnMouseDownAndPress)
{
    // The parent matters: Qt hands a mouse press that a widget ignores on to its parent, and the
    // event would then come back unaccepted.
    QWidget parent;
    OLClickableView view(&parent);
    view.resize(40, 40);
    view.setViewIndex(3);

    // Without a delegate clicks are ignored and the press still answers true.
    sendPress(view);
    EXPECT_TRUE(view.accessibilityPerformPress());

    auto delegate = std::make_shared<RecordingDelegate>();
    view.setDelegate(delegate);
    // Built here instead of through sendPress, because the event's accepted flag is read after
    // delivery.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_TRUE(press.isAccepted()); // not passed on
    EXPECT_TRUE(view.accessibilityPerformPress());
    // One 3 from the mouse and one from the accessibility press. The clicks made before the
    // delegate was set are not kept for it.
    EXPECT_EQ(delegate->clicks, (std::vector<int>{3, 3}));

    // The delegate is weak: once gone, clicks are ignored.
    delegate.reset();
    sendPress(view);
    EXPECT_TRUE(view.accessibilityPerformPress());
    EXPECT_EQ(view.accessibilityRole(), QAccessible::Button);
}

TEST(ClickableView, assistiveTechnologySeesAButtonWhosePressReportsTheClick)
{
    QWidget parent;
    auto *view = new OLClickableView(&parent);
    view->setViewIndex(7);
    view->setAccessibleName(QStringLiteral("Correct answer"));
    auto delegate = std::make_shared<RecordingDelegate>();
    view->setDelegate(delegate);

    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->object(), view);
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Correct answer"));
    EXPECT_TRUE(accessible->state().focusable);
    EXPECT_FALSE(accessible->state().disabled);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    // The action takes the same way to the delegate as a mouse press, with no mouse event
    // involved.
    actions->doAction(QAccessibleActionInterface::pressAction());
    actions->doAction(QAccessibleActionInterface::increaseAction()); // not one of its actions
    // A single 7 shows that the press was reported once and the increase action was ignored.
    EXPECT_EQ(delegate->clicks, (std::vector<int>{7}));

    // Among its parent's children, as a screen reader walks the tree.
    QAccessibleInterface *parentAccessible = QAccessible::queryAccessibleInterface(&parent);
    ASSERT_NE(parentAccessible, nullptr);
    // The view is the parent's sole child, so index 0 below must be its button.
    ASSERT_EQ(parentAccessible->childCount(), 1);
    EXPECT_EQ(parentAccessible->child(0)->role(), QAccessible::Button);
}

TEST(ClickableView, highlightsWhilePointerInside)
{
    OLClickableView view;
    view.resize(40, 40);
    // The three points are the local, scene and global positions; they can be equal because the
    // view has no parent and is not shown.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QEvent leave(QEvent::Leave);

    // No highlight colour: the layer is left alone.
    QApplication::sendEvent(&view, &enter);
    QApplication::sendEvent(&view, &leave);
    // Still empty, so leaving did not write a transparent colour either. A view without a
    // highlight keeps whatever its layer had.
    EXPECT_FALSE(view.layerBackgroundColor().has_value());

    view.setHighlightColor(QColor(Qt::green));
    QApplication::sendEvent(&view, &enter);
    EXPECT_EQ(view.layerBackgroundColor(), QColor(Qt::green));
    EXPECT_TRUE(sameColor(pixel(renderWidget(view), 20, 20), Qt::green));
    QApplication::sendEvent(&view, &leave);
    // After a highlight the layer becomes transparent; it does not go back to having no colour.
    EXPECT_EQ(view.layerBackgroundColor(), QColor(Qt::transparent));
    EXPECT_EQ(pixel(renderWidget(view), 20, 20).alpha(), 0);
}

TEST(HeaderMenuItem, staysDisabled)
{
    OLHeaderMenuItem item(QStringLiteral("Recent"));
    EXPECT_FALSE(item.isEnabled());
    item.setEnabled(true); // as a form file would
    EXPECT_FALSE(item.isEnabled());
    // Changing the text must not bring the item back to life either.
    item.setText(QStringLiteral("Recent sessions"));
    EXPECT_FALSE(item.isEnabled());
}

TEST(CustomSegue, performTouchesNothing)
{
    QWidget source;
    QWidget destination;
    OLCustomSegue segue(QStringLiteral("show"), &source, &destination);
    // The segue carries its two ends but neither shows nor hides them; presenting the destination
    // is left to the caller.
    segue.perform();
    EXPECT_FALSE(source.isVisible());
    EXPECT_FALSE(destination.isVisible());
    EXPECT_EQ(segue.destinationController(), &destination);
}

namespace {
// The first column of an item's row, from the left, that differs clearly from the
// row's background (taken near its right end): where the item's title starts.
int firstInkColumn(const QImage &image, const QRect &row)
{
    // Sampled two pixels in from the right end to miss the edge, so a title must stop short of
    // that point.
    const QRgb background = image.pixel(row.right() - 2, row.center().y());
    // The first three columns are skipped so that a frame line is not taken for ink, and the grey
    // step of more than 80 passes over faint smoothing at the edges of letters.
    for (int x = row.left() + 3; x < row.right(); ++x)
        for (int y = row.top(); y <= row.bottom(); ++y)
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background)) > 80)
                return x;
    // No ink found. Callers have to rule this out before comparing columns, as two rows without
    // ink would look aligned.
    return -1;
}
} // namespace

TEST(Menu, IndentationLevelIndentsTheTitleAndWidensTheMenu)
{
    OLMenu menu;
    menu.addAction(new OLHeaderMenuItem(QStringLiteral("Courses"), &menu));
    QAction *course = menu.addAction(QStringLiteral("Biology 101 and Chemistry"));
    QAction *flat = menu.addAction(QStringLiteral("Biology 101 and Chemistry"));
    // Set before the menu pops up, so that the first layout already includes the indent. The other
    // item has the same text and no level, which leaves the indent as the one difference between
    // them.
    course->setProperty("indentationLevel", 1);
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }, 5000));
    // Row rectangles are in menu coordinates, which match the picture's pixels at a device pixel
    // ratio of 1.
    const QImage picture = menu.grab().toImage();
    const int header = firstInkColumn(picture, menu.actionGeometry(menu.actions().first()));
    const int indented = firstInkColumn(picture, menu.actionGeometry(course));
    const int unindented = firstInkColumn(picture, menu.actionGeometry(flat));
    ASSERT_GE(header, 0);
    EXPECT_EQ(unindented, header);
    // With a header starting at column 20, the indented title has to start at 29 or later.
    EXPECT_GT(indented, header + 8);
    // The indent is room of its own: the title is not cut at the right.
    QMenu plain;
    // A stock menu with the same title gives the width needed without an indent.
    plain.addAction(QStringLiteral("Biology 101 and Chemistry"));
    EXPECT_GT(menu.width(), plain.sizeHint().width());
    // Saving does not create missing directories, so the path is made first.
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows"));
    EXPECT_TRUE(picture.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/OLMenu-indented.png")));
}

TEST(Menu, SectionHeadersAreReadableAndStayDisabled)
{
    OLMenu menu;
    auto *header = new OLHeaderMenuItem(QStringLiteral("Courses"), &menu);
    menu.addAction(header);
    menu.addAction(QStringLiteral("Biology 101"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }, 5000));
    EXPECT_FALSE(header->isEnabled());
    const QImage picture = menu.grab().toImage();
    const QRect row = menu.actionGeometry(header);
    // Taken near the right end of the row, beyond the title.
    const QColor background = picture.pixelColor(row.right() - 2, row.center().y());
    // WCAG contrast of the darkest ink of the header against its row.
    auto luminance = [](const QColor &c) {
        // Undoes the sRGB curve for one channel given from 0 to 1: linear near black, a power
        // above the threshold.
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // The weights add up to 1, so white gives 1 and black gives 0.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    // Starting from the background means that a row without ink ends with a ratio of 1 and fails.
    double darkest = luminance(background);
    for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x < row.right(); ++x)
            darkest = std::min(darkest, luminance(picture.pixelColor(x, y)));
    // On a white row the left side is 1.05 over the ink's luminance plus 0.05, so the ink may
    // reach about 0.183: a grey of 118 gives roughly 4.54 and just passes.
    EXPECT_GE((luminance(background) + 0.05) / (darkest + 0.05), 4.5);
}

TEST(SpinningIndicator, TurnsWhileAnimatingAndHidesWhenStopped)
{
    QWidget window;
    window.resize(60, 60);
    auto *spinner = new OLSpinningIndicator(&window, 24);
    window.show();
    // Showing the window does not reveal a child that was hidden explicitly.
    EXPECT_TRUE(spinner->isHidden()) << "a stopped indicator is hidden";
    spinner->startAnimation();
    EXPECT_TRUE(spinner->isVisible());
    // Read before waiting, so that any later change counts as turning, whatever value the phase
    // starts from.
    const int first = spinner->phase();
    ASSERT_TRUE(waitFor([&] { return spinner->phase() != first; }, 5000)) << "the spokes turn";
    // A ring of spokes, not a bar: the drawing is as tall as it is wide.
    const QImage picture = renderWidget(*spinner);
    // Starts null, and uniting a null rectangle with a pixel gives that pixel, so the box grows
    // from the first one drawn.
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (pixel(picture, x, y).alpha() > 40)
                drawn = drawn.united(QRect(x, y, 1, 1));
    EXPECT_GT(drawn.height(), 16);
    EXPECT_NEAR(drawn.width(), drawn.height(), 3);
    spinner->stopAnimation();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_FALSE(spinner->isAnimating());
}

TEST(PlainText, ToolTipsAndMenuItemsShowTheirTextAsWritten)
{
    // Each shown on a widget the way hovering shows it: at once, and reading as written.
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    // Text and expected reading are kept apart, although they agree in these cases: markup,
    // entities and line breaks must come through unchanged.
    const struct {
        QString text;
        QString shown; // as the tool tip reads once laid out
    } cases[] = {
        {nestedTableMarkup(), nestedTableMarkup()},
        {QStringLiteral("<b>bold</b> & &amp; <!-- not a comment -->"), QStringLiteral("<b>bold</b> & &amp; <!-- not a comment -->")},
        {QStringLiteral("first line\nsecond line"), QStringLiteral("first line\nsecond line")},
    };
    for (const auto &c : cases) {
        widget.setToolTip(OLPlainText::toolTip(c.text));
        EXPECT_LT(toolTipShowMs(&widget, QPoint(100, 50)), kMarkupShowBoundMs) << c.text.toStdString();
        ASSERT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(shownToolTipText(), c.shown);
        // Hidden again so that the next round cannot pass on the tip left from this one.
        QToolTip::hideText();
    }
    // No text, no tool tip (not an empty box).
    EXPECT_EQ(OLPlainText::toolTip(QString()), QString());

    // QAction derives iconText by dropping single ampersands and folding pairs into one. The title
    // therefore has to double them: "R&D &&" goes in as "R&&D &&&&" and folds back to what was
    // written.
    QAction item(OLPlainText::menuItemTitle(QStringLiteral("R&D && <i>Sales</i>")));
    EXPECT_EQ(item.iconText(), QStringLiteral("R&D && <i>Sales</i>"));
}

// Titles of a left-aligned and a centred column stand as their values do, inset from their
// column's edges; a title longer than its column is cut short inside it.
TEST(TableHeaderView, TitlesStandAsTheirValuesInsideTheirColumns)
{
    QTableWidget table(3, 3);
    // Installed before the columns are sized, because a table view keeps its column widths in the
    // horizontal header.
    OLTableHeaderView::install(&table);
    table.verticalHeader()->hide();
    const struct {
        const char *title;
        Qt::Alignment alignment;
        int width;
    } columns[] = {{"Session ID", Qt::AlignLeft, 130}, {"Count", Qt::AlignHCenter, 90}, {"A title longer than its column", Qt::AlignLeft, 110}};
    for (int column = 0; column < 3; ++column) {
        auto *title = new QTableWidgetItem(QString::fromLatin1(columns[column].title));
        // The title gets the same alignment as the values below it, which is what the comparison
        // at the end rests on.
        title->setTextAlignment(columns[column].alignment | Qt::AlignVCenter);
        table.setHorizontalHeaderItem(column, title);
        table.setColumnWidth(column, columns[column].width);
        for (int row = 0; row < 3; ++row) {
            // Row plus column runs from 0 to 4, so the values are LOST00 to LOST04, all equally
            // long.
            auto *item = new QTableWidgetItem(QStringLiteral("LOST0%1").arg(row + column));
            item->setTextAlignment(columns[column].alignment | Qt::AlignVCenter);
            table.setItem(row, column, item);
        }
    }
    // The columns take 130 + 90 + 110 = 330, so all three fit in 340 without scrolling.
    table.resize(340, 130);
    const QImage picture = table.grab().toImage();
    expectTitlesAlignedAsTheirValues(&table, &table, picture);
    QDir().mkpath(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows"));
    EXPECT_TRUE(picture.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/OLTableHeaderView.png")));
}
