// The correct-answer editors on their own: numeric value and range, keywords, the
// multiple-choice click areas and the hot-spot rectangles.
#include "ZephylChartTestSupport.h"

#include "BVUI/UI/Buttons/OLCustomSegmentedCell.h"
#include "BVUI/UI/Buttons/OLSegmentedControl.h"
#include "BVUI/UI/Views/OLClickableView.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerControlContainerViewController.h"
#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerViewController.h"
#include "Zephyl/CorrectAnswers/OLMultipleChoiceCorrectAnswerViewController.h"
#include "BVUI/UI/Buttons/OLButton.h"

#include <QLabel>
#include <QLineEdit>

namespace {

// One recorder implements the three delegate interfaces, so the same object can be set on the
// container, the click areas or the hot-spot editor. Each callback just appends or counts, which
// lets a test check how often something was reported as well as what was reported.
struct Reports : OLCorrectAnswerControlsDelegate,
                 OLHotspotCorrectAnswerViewControllerDelegate,
                 OLMultipleChoiceCorrectAnswerViewControllerDelegate {
    // Keeps both optionals exactly as they were passed, so a report of "no correct answer" (two
    // empty optionals) stays distinct from a correct value of 0.
    struct Numeric {
        std::optional<OLPXCorrectValue> values;
        std::optional<OLNumericScoringMethod> method;
    };
    QList<Numeric> numeric;
    QList<QStringList> keywords;
    int adds = 0, clears = 0, hotspots = 0;
    QList<int> answers;
    void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &v,
                                             const std::optional<OLNumericScoringMethod> &m) override
    {
        numeric.append({v, m});
    }
    void keywordsChanged(const QStringList &k) override { keywords.append(k); }
    void addHotspotClicked() override { ++adds; }
    void clearHotspotsClicked() override { ++clears; }
    void hotspotsUpdated() override { ++hotspots; }
    void answerClicked(int i) override { answers.append(i); }
};

class CorrectAnswerEditors : public ::testing::Test {
protected:
    // The state shared between tests is reset before the container is built, and the delegate is
    // set before any controls are shown, so no report made by showing them can be missed.
    void SetUp() override
    {
        resetZephylState();
        reports = std::make_shared<Reports>();
        container = std::make_unique<OLCorrectAnswerControlContainerViewController>();
        container->setDelegate(reports);
        container->resize(700, 60);
    }
    // The controls are shown first and their controller is asked for afterwards; the keyword and
    // hot-spot tests keep the same order. The container's question may already be set by then, and
    // its values have to survive the showing.
    OLNumericResponseCorrectAnswerControlsViewController *numericControls()
    {
        container->showNumericResponseControls();
        return container->numericResponseCorrectAnswerControlsViewController();
    }
    // Declared before the container, so it is destroyed after it and the delegate outlives the
    // object that reports to it.
    std::shared_ptr<Reports> reports;
    std::unique_ptr<OLCorrectAnswerControlContainerViewController> container;
};

// Turns a number written with a point into the form the current locale uses: under a locale with a
// decimal comma "1.5" becomes "1,5". Without this the tests would depend on the machine's
// language.
QString local(const QString &number) { return QString(number).replace('.', QLocale().decimalPoint()); }

} // namespace

TEST_F(CorrectAnswerEditors, NumericValueAndRangeReports)
{
    auto *c = numericControls();
    // All three texts are set in each case, and the segment decides which of them count: 0 reads
    // the value field, 1 the two range fields. Two empty optionals at the end mean that the editor
    // reports that no answer is set.
    struct Case {
        const char *name;
        int segment;
        QString value, min, max;
        std::optional<OLPXCorrectValue> values;
        std::optional<OLNumericScoringMethod> method;
    };
    using M = OLNumericScoringMethod;
    // The method reported need not follow the segment: 3 to 3 is entered on the range segment but
    // expected as a value. Ends entered as 5 and 2 are expected sorted, as 2 to 5, and a range
    // with one end missing counts as no answer at all, not as half a range.
    const Case cases[] = {
        {"value", 0, local("1.5"), "", "", OLPXCorrectValue(1.5, 1.5), M::value},
        {"empty value", 0, "", "", "", std::nullopt, std::nullopt},
        {"range turned round", 1, "", "5", "2", OLPXCorrectValue(2, 5), M::range},
        {"equal range is a value", 1, "", "3", "3", OLPXCorrectValue(3, 3), M::value},
        {"range without a maximum", 1, "", "3", "", std::nullopt, std::nullopt},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // Exactly one report per case is expected, so filling the fields from code must stay
        // silent and the segment call must report once, even when it names the segment that is
        // already chosen, as in the second case.
        reports->numeric.clear();
        c->valueTextField()->setText(k.value);
        c->minTextField()->setText(k.min);
        c->maxTextField()->setText(k.max);
        c->segmentedControlChanged(k.segment);
        ASSERT_EQ(reports->numeric.size(), 1);
        EXPECT_EQ(reports->numeric.at(0).method, k.method);
        // Asserted rather than expected, because the lines below dereference the reported optional
        // and must not be reached when it is empty.
        ASSERT_EQ(reports->numeric.at(0).values.has_value(), k.values.has_value());
        if (k.values) {
            EXPECT_EQ(reports->numeric.at(0).values->min, k.values->min);
            EXPECT_EQ(reports->numeric.at(0).values->max, k.values->max);
        }
        // The container is not shown in this test, so isVisible() would be false for both views.
        // isVisibleTo() asks whether the view would be visible if the container were.
        EXPECT_EQ(c->valueView()->isVisibleTo(container.get()), k.segment == 0);
        EXPECT_EQ(c->rangeView()->isVisibleTo(container.get()), k.segment == 1);
    }
}

TEST_F(CorrectAnswerEditors, RangeTextThatIsNoNumberIsRefusedNotSentAsZero)
{
    auto *c = numericControls();
    c->segmentedControlChanged(1);
    // Changing the segment makes a report of its own, as the previous test shows; it is dropped
    // here so that the checks below see just what the end of editing sends.
    reports->numeric.clear();
    // Typed text is limited to numbers; text that gets past (set from elsewhere) still
    // never stands for 0.
    c->minTextField()->setValidator(nullptr);
    c->minTextField()->setText("abc");
    c->maxTextField()->setText("4");
    // Editing ends in the maximum field, whose text is a good number, while the bad text is in the
    // minimum field. The range is judged as a whole, so it is refused and the other field is the
    // one marked.
    c->controlTextDidEndEditing(c->maxTextField());
    EXPECT_TRUE(reports->numeric.isEmpty());
    EXPECT_TRUE(c->minTextField()->property("invalid").toBool());
    // Nothing stood before: the note says so.
    EXPECT_FALSE(c->refusalLabel()->isHidden());
    EXPECT_EQ(c->refusalLabel()->text(), QStringLiteral("Not a number: no correct answer is set."));

    // A range that was reported stands, and the note names it: that is what editing
    // ends up sending, never silently.
    c->minTextField()->setText("2");
    c->maxTextField()->setText("5");
    c->controlTextDidEndEditing(c->maxTextField());
    ASSERT_EQ(reports->numeric.size(), 1);
    // isHidden() reads the label's own flag, so it gives a usable answer before the container is
    // shown; isVisible() would be false here in either state.
    EXPECT_TRUE(c->refusalLabel()->isHidden());
    // This empties just the recorder. The editor keeps its own memory of the last range it
    // reported, which is where the "2 to 5" in the note below comes from.
    reports->numeric.clear();
    c->minTextField()->setText("abc");
    c->controlTextDidEndEditing(c->minTextField());
    EXPECT_TRUE(reports->numeric.isEmpty());
    EXPECT_EQ(c->refusalLabel()->text(), QStringLiteral("Not a number: the correct range stays 2 to 5."));
    EXPECT_FALSE(c->refusalLabel()->isHidden());
    container->resize(900, 60);
    container->show();
    zephylRender(container.get(), "OLNumericResponseCorrectAnswerControlsViewController-invalidRange");
    // The maximum field still holds the "5" entered earlier, so correcting the minimum alone
    // completes the range, and 1 to 5 is reported once. The mark and the note both have to go with
    // it.
    c->minTextField()->setText("1");
    c->controlTextDidEndEditing(c->minTextField());
    ASSERT_EQ(reports->numeric.size(), 1);
    EXPECT_EQ(reports->numeric.at(0).values->min, 1);
    EXPECT_EQ(reports->numeric.at(0).values->max, 5);
    EXPECT_FALSE(c->minTextField()->property("invalid").toBool());
    EXPECT_TRUE(c->refusalLabel()->isHidden());
}

TEST_F(CorrectAnswerEditors, NumericEditorShowsTheQuestionsScoring)
{
    auto q = ZephylChartQuestions::numeric();
    q->setNumericScoringMethod(OLNumericScoringMethod::range);
    q->setMinValue(1.25);
    q->setMaxValue(7);
    // The question is handed over before the controls are shown, so the segment and the fields
    // must be filled from it whichever of the two comes first. 7 is shown as "7", with no decimals
    // added, while 1.25 takes the locale's decimal sign.
    container->setNumericResponseQuestion(q);
    auto *c = numericControls();
    EXPECT_EQ(c->valueRangeSegmentedControl()->cell().selectedSegment(), 1);
    EXPECT_EQ(c->minTextField()->text(), local("1.25"));
    EXPECT_EQ(c->maxTextField()->text(), "7");
    container->show();
    zephylRender(container.get(), "OLNumericResponseCorrectAnswerControlsViewController-range");
    q->setNumericScoringMethod(OLNumericScoringMethod::value);
    q->setCorrectValue(3);
    // The same question object was changed in place and is handed over again to refresh the
    // editor. The controller taken above stays in use, so a second hand-over must update it and
    // not replace it.
    container->setNumericResponseQuestion(q);
    EXPECT_EQ(c->valueRangeSegmentedControl()->cell().selectedSegment(), 0);
    EXPECT_EQ(c->valueTextField()->text(), "3");
    zephylRender(container.get(), "OLNumericResponseCorrectAnswerControlsViewController-value");
}

TEST_F(CorrectAnswerEditors, KeywordEditorEditsTheWholeListAndReportsOnlyChanges)
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setKeywords({"Paris", "Lyon"});
    container->setShortAnswerQuestion(q);
    container->showKeywordControls();
    auto *k = container->keywordCorrectAnswerControlsViewController();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->keywordTextField()->text(), "Paris; Lyon");
    container->show();
    zephylRender(container.get(), "OLKeywordCorrectAnswerControlsViewController");
    // Editing that ends with the text unchanged narrows nothing.
    k->controlTextDidEndEditing(k->keywordTextField());
    // This is the second way for editing to end, through the container instead of the field. Both
    // must stay silent for an untouched text, or merely opening the editor would count as an edit.
    container->endEditing();
    EXPECT_TRUE(reports->keywords.isEmpty());

    struct Case {
        QString text;
        QStringList keywords;
    };
    // Keywords are split at semicolons and trimmed of spaces and tabs. A text of nothing but white
    // space gives an empty list, which is still a change and so still reported. Each text differs
    // from the one before it, since a repeated one would count as unchanged and fail the check for
    // one report.
    for (const Case &c : {Case{"  Paris ;\tLyon;Nice ", {"Paris", "Lyon", "Nice"}}, Case{"Paris", {"Paris"}}, Case{" \t ", {}},
                          Case{"oui", {"oui"}}}) {
        reports->keywords.clear();
        k->keywordTextField()->setText(c.text);
        k->controlTextDidEndEditing(k->keywordTextField());
        ASSERT_EQ(reports->keywords.size(), 1) << c.text.toStdString();
        EXPECT_EQ(reports->keywords.at(0), c.keywords);
    }
}

TEST_F(CorrectAnswerEditors, MultipleChoiceAreasFollowTheBarsAndReportTheirIndex)
{
    OLMultipleChoiceCorrectAnswerViewController areas;
    areas.setDelegate(reports);
    // At half the chart's width the view is at the chart's half scale.
    areas.resize(796, 486);
    areas.show();
    // Bars are given in the chart's own scale, and each area reaches 30 beyond its bar on both
    // sides. At half scale the first bar starts at 50 and is 100 wide, so its area starts at 50 -
    // 15 = 35 and is 130 wide. Bar heights have no influence: each area is as high as the view, so
    // even the bar of height 10 is easy to hit.
    areas.setAnswerLocations(
        {QRectF(100, 50, 200, 400), QRectF(400, 50, 200, 300), QRectF(700, 50, 200, 100), QRectF(1000, 50, 200, 10)});
    const QList<QRectF> frames = areas.areaFrames();
    ASSERT_EQ(frames.size(), 4);
    const double starts[] = {35, 185, 335, 485};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(frames.at(i).x(), starts[i]);
        EXPECT_DOUBLE_EQ(frames.at(i).width(), 130);
        EXPECT_DOUBLE_EQ(frames.at(i).height(), 486);
        // The frames are exact fractions, while the widgets sit on whole pixels. They agree here
        // because these starts are whole numbers; the resize below gives one that has to be
        // rounded.
        EXPECT_EQ(areas.areaViews().at(i)->geometry(), QRect(int(starts[i]), 0, 130, 486));
    }
    // Shown smaller, the areas shrink with the picture.
    areas.resize(398, 243);
    EXPECT_EQ(areas.areaViews().at(1)->geometry().x(), 93); // 92.5 rounded
    // Presses the area without needing a mouse position. The number reported is the place of the
    // bar in the list passed to setAnswerLocations, counted from 0.
    areas.areaViews().at(2)->accessibilityPerformPress();
    EXPECT_EQ(reports->answers, QList<int>{2});
    areas.setAnswerLocations({});
    EXPECT_TRUE(areas.areaViews().isEmpty());
}

namespace {

// Gives the editor a window of the same size as its picture, 1000 by 500, so picture units and
// pixels are equal and expected rectangles can be written directly. The editor is a child of the
// window and is deleted with it, which is why the plain pointer is enough.
class HotspotEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        reports = std::make_shared<Reports>();
        window = std::make_unique<QWidget>();
        window->resize(1000, 500);
        editor = new OLHotspotCorrectAnswerViewController(window.get());
        editor->setDelegate(reports);
        editor->setImageSize(QSizeF(1000, 500));
        window->show();
    }
    // Returns null for no rectangle and also for more than one, so a test that asserts a non-null
    // result has checked the count as well.
    OLHotSpotRectangleView *only()
    {
        return editor->hotspotRectangles().size() == 1 ? editor->hotspotRectangles().first().data() : nullptr;
    }
    std::shared_ptr<Reports> reports;
    std::unique_ptr<QWidget> window;
    OLHotspotCorrectAnswerViewController *editor = nullptr;
};

} // namespace

TEST_F(HotspotEditor, AddPutsAFifthOfThePictureInTheMiddleSelectedAndReports)
{
    editor->addHotspot();
    ASSERT_NE(only(), nullptr);
    // A fifth of 1000 by 500 is 200 by 100, and centring it leaves (1000 - 200) / 2 = 400 on the
    // left and (500 - 100) / 2 = 200 above.
    EXPECT_EQ(only()->hotspotRect(), QRectF(400, 200, 200, 100));
    EXPECT_TRUE(only()->selected());
    EXPECT_EQ(reports->hotspots, 1);
    // 600 by 400 gives (240, 160, 120, 80).
    editor->setImageSize(QSizeF(600, 400));
    editor->clearHotspots();
    // A change of picture size and a clear lie between this count and the last one, and together
    // they may add just one report.
    EXPECT_EQ(reports->hotspots, 2);
    editor->addHotspot();
    EXPECT_EQ(only()->hotspotRect(), QRectF(240, 160, 120, 80));
    const auto groups = editor->currentHotspotGroups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.at(0)->valueType(), OLAnswerValueType::correct);
    // value(0) gives a null pointer for an empty list, so the assertion below covers a missing
    // shape as well as one of another kind. Shapes hold fractions of the picture: 240 / 600 and
    // 160 / 400 are both 0.4.
    auto shape = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(groups.at(0)->shapes().value(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_DOUBLE_EQ(shape->left(), 0.4);
    EXPECT_DOUBLE_EQ(shape->top(), 0.4);
    zephylRender(window.get(), "OLHotspotCorrectAnswerViewController-selected");
}

TEST_F(HotspotEditor, QuestionAreasOfAnyKindAreShownAndWrittenBackAsCorrectRectangles)
{
    auto q = ZephylChartQuestions::hotSpot(QSize(1000, 500), true);
    q->hotSpotAreas()->groups().first()->setValueType(OLAnswerValueType::incorrect);
    // A group without shapes must not produce a rectangle; the check for a single one below
    // depends on that.
    q->hotSpotAreas()->groups().append(std::make_shared<OLHotSpotGroup>());
    editor->setQuestion(q);
    ASSERT_NE(only(), nullptr);
    EXPECT_FALSE(only()->selected());
    EXPECT_EQ(reports->hotspots, 0);
    // The area (60, 40, 120, 80) on a 1000 by 500 picture.
    EXPECT_EQ(only()->hotspotRect(), QRectF(60, 40, 120, 80));
    // The widget is 5 wider than the area on each side: 60 - 5 = 55, 40 - 5 = 35, 120 + 10 = 130
    // and 80 + 10 = 90.
    EXPECT_EQ(only()->geometry(), QRect(55, 35, 130, 90));
    EXPECT_EQ(editor->currentHotspotGroups().value(0)->valueType(), OLAnswerValueType::correct);
    // A question that was given no areas must also remove the rectangles of the question before
    // it, or they would be written into the new one.
    editor->setQuestion(std::make_shared<OLHotSpotQuestion>());
    EXPECT_TRUE(editor->hotspotRectangles().isEmpty());
    EXPECT_TRUE(editor->currentHotspotGroups().isEmpty());
}

// Stored areas that are tiny or reach past the picture are shown within it at a usable
// size, but written back exactly as stored until the presenter changes that rectangle.
TEST_F(HotspotEditor, UntouchedStoredAreasAreWrittenBackAsTheyWereStored)
{
    auto q = std::make_shared<OLHotSpotQuestion>();
    q->setHotSpotAreas(std::make_shared<OLHotSpotAreas>());
    // The first is too small to grab, the second starts 30 left of the picture and ends at 540, 40
    // below its lower edge, and the third is ordinary and is the one to be moved.
    const QRectF stored[] = {QRectF(100, 100, 4, 4), QRectF(-30, 460, 100, 80), QRectF(500, 200, 100, 100)};
    for (const QRectF &rect : stored) {
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        shape->setRect(rect);
        // setRect takes pixels, and this call turns them into the fractions that are stored, such
        // as 100 / 1000 = 0.1. The lambda further down goes the opposite way with updateRect
        // before it reads the rectangle.
        shape->updateFromRect(QSizeF(1000, 500));
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        group->shapes().append(shape);
        q->hotSpotAreas()->groups().append(group);
    }
    editor->setQuestion(q);
    const auto views = editor->hotspotRectangles();
    ASSERT_EQ(views.size(), 3);
    // Shown grabbable and within the picture.
    EXPECT_GE(views.at(0)->frame().width(), OLHotSpotRectangleView::kMinimumFrame);
    EXPECT_GE(views.at(1)->frame().x(), -OLHotSpotRectangleView::kMargin);

    // The presenter moves only the third rectangle.
    const QRectF start = views.at(2)->frame();
    views.at(2)->becomeFirstResponder(); // the click selects it
    views.at(2)->mouseDownAt(start.topLeft() + QPointF(50, 50));
    views.at(2)->mouseDraggedTo(start.topLeft() + QPointF(70, 50));
    views.at(2)->mouseUpAt();
    // Selecting, pressing, dragging and releasing add up to a single report.
    EXPECT_EQ(reports->hotspots, 1);
    const auto groups = editor->currentHotspotGroups();
    ASSERT_EQ(groups.size(), 3);
    // ASSERT macros return without a value and cannot be used in a lambda that returns a
    // rectangle, so a missing shape is recorded with EXPECT and an empty rectangle is returned in
    // its place.
    const auto rectOf = [&](int i) {
        auto shape = std::dynamic_pointer_cast<OLHotSpotRectangleShape>(groups.at(i)->shapes().value(0));
        EXPECT_NE(shape, nullptr);
        if (!shape)
            return QRectF();
        shape->updateRect(QSizeF(1000, 500));
        return shape->rect().value_or(QRectF());
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QRectF back = rectOf(i);
        EXPECT_NEAR(back.x(), stored[i].x(), 1e-9);
        EXPECT_NEAR(back.y(), stored[i].y(), 1e-9);
        EXPECT_NEAR(back.width(), stored[i].width(), 1e-9);
        EXPECT_NEAR(back.height(), stored[i].height(), 1e-9);
    }
    // The first rectangle is shown larger than it was stored, yet does not count as changed.
    // Fitting an area for display must not set this flag, or its original size would be lost on
    // writing back.
    EXPECT_FALSE(views.at(0)->changed());
    EXPECT_TRUE(views.at(2)->changed());
    EXPECT_EQ(rectOf(2), QRectF(520, 200, 100, 100));
}

TEST_F(HotspotEditor, MouseMovesFromInsideAndResizesFromCornersWithinThePicture)
{
    // Unlike addHotspot, this places a given rectangle without reporting it, so the count of 1
    // further down belongs to the move alone.
    auto *r = editor->addRectangleView(QRectF(400, 200, 200, 100), true);
    const QRectF start = r->frame(); // (395, 195, 210, 110), y up
    // Inside: a move by (30, -20).
    r->mouseDownAt(start.topLeft() + QPointF(100, 50));
    EXPECT_EQ(r->mouseDragMode(), MouseDragMode::move);
    // Frames measure y upwards and hotspotRect measures it downwards. The pointer goes from (100,
    // 50) to (130, 30), 20 down on the screen, so the picture's y grows from 200 to 220.
    r->mouseDraggedTo(start.topLeft() + QPointF(130, 30));
    r->mouseUpAt();
    EXPECT_EQ(r->hotspotRect(), QRectF(430, 220, 200, 100));
    EXPECT_EQ(reports->hotspots, 1);
    // Top-right corner: resize, the bottom-left edges stay.
    const QRectF f = r->frame();
    r->mouseDownAt(f.topLeft() + QPointF(f.width() - 3, f.height() - 3));
    EXPECT_EQ(r->mouseDragMode(), MouseDragMode::resizeTopRight);
    // A resize follows the pointer's position, not the distance dragged. The area's edge lands on
    // the pointer and the frame adds its margin of 5, so 47 past the old edge makes the frame 47 +
    // 5 = 52 wider, and 17 makes it 22 higher.
    r->mouseDraggedTo(f.topLeft() + QPointF(f.width() + 47, f.height() + 17));
    r->mouseUpAt();
    EXPECT_EQ(r->frame(), QRectF(f.x(), f.y(), f.width() + 52, f.height() + 22));
    // Dragged far past the picture, the rectangle stops at its margin.
    const QRectF g = r->frame();
    r->mouseDownAt(g.topLeft() + QPointF(50, 50));
    r->mouseDraggedTo(g.topLeft() + QPointF(5000, 5000));
    r->mouseUpAt();
    EXPECT_LE(r->frame().right(), 1005);
    EXPECT_LE(r->frame().bottom(), 505);
    // A move that hits the limit must shift the rectangle less, not cut it; the frame may overhang
    // the picture by its margin of 5, hence 1005 and 505.
    EXPECT_EQ(r->frame().size(), g.size());
    // A corner dragged over the opposite edge leaves a usable rectangle of positive size.
    const QRectF h = r->frame();
    r->mouseDownAt(h.topLeft() + QPointF(2, 2));
    EXPECT_EQ(r->mouseDragMode(), MouseDragMode::resizeBottomLeft);
    r->mouseDraggedTo(h.topLeft() + QPointF(h.width() + 300, h.height() + 300));
    r->mouseUpAt();
    EXPECT_GE(r->hotspotRect().width(), 10);
    EXPECT_GE(r->hotspotRect().height(), 10);
    EXPECT_GE(r->frame().x(), -5);
    EXPECT_LE(r->frame().right(), 1005);
    EXPECT_EQ(r->mouseDragMode(), MouseDragMode::none);
}

TEST_F(HotspotEditor, KeyboardStepsGrowWhileHeldAndStopAtThePicturesEdge)
{
    auto *r = editor->addRectangleView(QRectF(400, 200, 200, 100), true);
    const double x0 = r->frame().x();
    // The last argument tells a key that is being held from a fresh press. A fresh press moves by
    // 1.
    r->keyDown(Qt::Key_Right, Qt::NoModifier, false);
    EXPECT_DOUBLE_EQ(r->frame().x(), x0 + 1);
    double expected = x0 + 1;
    // Held steps grow by 1 up to a limit of 10: 2 to 10 add 54 and the two steps at the limit add
    // 20, so the frame goes from 396 to 470. The fresh press afterwards starts again at 1 and
    // gives 471.
    for (int step = 2; step <= 12; ++step) {
        r->keyDown(Qt::Key_Right, Qt::NoModifier, true);
        expected += std::min(step, 10);
    }
    EXPECT_DOUBLE_EQ(r->frame().x(), expected);
    EXPECT_DOUBLE_EQ(r->acceleration(), 10);
    r->keyDown(Qt::Key_Right, Qt::NoModifier, false);
    EXPECT_DOUBLE_EQ(r->frame().x(), expected + 1);
    // Up moves the area up on the picture.
    const double top = r->hotspotRect().y();
    r->keyDown(Qt::Key_Up, Qt::NoModifier, false);
    EXPECT_DOUBLE_EQ(r->hotspotRect().y(), top - 1);
    // Shift+Right at the right edge keeps the width and sits against the limit.
    auto *edge = editor->addRectangleView(QRectF(800, 100, 200, 100), true);
    const double width = edge->frame().width();
    edge->keyDown(Qt::Key_Right, Qt::ShiftModifier, false);
    EXPECT_DOUBLE_EQ(edge->frame().width(), width);
    EXPECT_DOUBLE_EQ(edge->frame().right(), 1005);
    // Shift+Left never takes the rectangle below its minimum.
    auto *small = editor->addRectangleView(QRectF(100, 100, 12, 12), true);
    // The width has just 2 to spare above the minimum of 10, and even five steps of 1 would take
    // it from 12 to 7, so the limit is certain to be reached.
    for (int i = 0; i < 5; ++i)
        small->keyDown(Qt::Key_Left, Qt::ShiftModifier, i > 0);
    for (int i = 0; i < 5; ++i)
        small->keyDown(Qt::Key_Up, Qt::ShiftModifier, i > 0);
    EXPECT_GE(small->hotspotRect().width(), 10);
    EXPECT_GE(small->hotspotRect().height(), 10);
    // Nothing reported for keys; an unselected rectangle ignores them.
    EXPECT_EQ(reports->hotspots, 0);
    // Giving up the focus also ends the selection. The key is then left unhandled, which the false
    // result tells the caller.
    small->resignFirstResponder();
    const QRectF before = small->frame();
    EXPECT_FALSE(small->keyDown(Qt::Key_Left, Qt::NoModifier, false));
    EXPECT_EQ(small->frame(), before);
    // Delete removes the selected one at once.
    edge->becomeFirstResponder();
    // Keys act on the selected rectangle, so it is selected first. Removal is reported at once,
    // unlike the moves by key above, and the pointer is not used again after it.
    edge->keyDown(Qt::Key_Backspace, Qt::NoModifier, false);
    EXPECT_EQ(editor->hotspotRectangles().size(), 2);
    EXPECT_EQ(reports->hotspots, 1);
}

TEST_F(HotspotEditor, ControlsPassTheirButtonsOn)
{
    auto container = std::make_unique<OLCorrectAnswerControlContainerViewController>();
    container->setDelegate(reports);
    container->showHotspotControls();
    auto *controls = container->hotspotCorrectAnswerControlsViewController();
    // The controls tell their buttons apart by the pointer passed in and forward each to its own
    // delegate call. They change no rectangle themselves; that is left to whoever receives the
    // call.
    controls->buttonClicked(controls->addHotspotButton());
    controls->buttonClicked(controls->clearButton());
    EXPECT_EQ(reports->adds, 1);
    EXPECT_EQ(reports->clears, 1);
    container->resize(500, 50);
    container->show();
    zephylRender(container.get(), "OLHotspotCorrectAnswerControlsViewController");
}
