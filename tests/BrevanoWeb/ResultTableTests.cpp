// The result table: pages of ten, percentages half up, the page kept across updates.
#include "ZephylChartTestSupport.h"

#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "Zephyl/OLResultTableViewController.h"
#include "support/RenderInk.h"

#include <QTableWidget>
#include <QTextDocumentFragment>

namespace {

// Each test starts with its own controller, built only after the shared state has been reset, and
// shown at a fixed size so that clicks, header fonts and pictures come from a laid-out window.
// Within one test the same table takes several questions in turn, so whatever it keeps between
// them, such as its page, carries over.
class ResultTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetZephylState();
        table = std::make_unique<OLResultTableViewController>();
        table->resize(700, 480);
        table->show();
    }
    std::unique_ptr<OLResultTableViewController> table;
};

} // namespace

// Every case walks from the first page to the last and checks the rows left there. With 25 rows
// there are 3 pages: two clicks on Next reach page 3, which holds 25 - 20 = 5 rows.
TEST_F(ResultTable, PagesOfTenRowsWithButtonsOnlyWhenThereIsMoreThanOnePage)
{
    struct Case {
        int rows;
        int pages;
        bool buttons;
        int lastPageRows;
    };
    // The counts sit at the edges: no rows give 0 pages rather than one empty page, 10 rows just
    // fill a page, and the 11th opens a second.
    for (const Case c : {Case{0, 0, false, 0}, Case{10, 1, false, 10}, Case{11, 2, true, 1}, Case{25, 3, true, 5}}) {
        table->setChartQuestion(ZephylChartQuestions::shortAnswer(c.rows));
        SCOPED_TRACE(c.rows);
        EXPECT_EQ(table->pageCount(), c.pages);
        EXPECT_EQ(table->previousButton()->isEnabled(), c.buttons);
        EXPECT_EQ(table->nextButton()->isEnabled(), c.buttons);
        for (int i = 1; i < c.pages; ++i)
            table->buttonClicked(table->nextButton());
        EXPECT_EQ(table->numberOfRows(), c.lastPageRows);
        EXPECT_EQ(table->tableView()->rowCount(), c.lastPageRows);
        // The table keeps its page when a new question comes, so it has to be back on page 1
        // before the next case counts its clicks.
        while (table->currentPage() > 1)
            table->buttonClicked(table->previousButton());
    }
}

// Ranks run on across pages: row index 1 of page 2 has rank 10 + 1 + 1 = 12. Index 2 is past the
// last of the 12 rows, and its texts are expected to be empty strings rather than a failure.
TEST_F(ResultTable, RanksFollowTheSortedRowsAndTheRowsBeyondAreEmpty)
{
    table->setCurrentChartFormatType(OLChartValueFormatType::count);
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(12));
    // The answer given most often comes first.
    EXPECT_EQ(table->rowTexts(0), (QStringList{"1", "ANSWER 11", "12"}));
    table->buttonClicked(table->nextButton());
    EXPECT_EQ(table->rowTexts(1), (QStringList{"12", "ANSWER 00", "1"}));
    EXPECT_EQ(table->rowTexts(2), (QStringList{"", "", ""}));
    // The tooltip goes through an HTML fragment, so only its readable text counts and the markup
    // around it may change.
    EXPECT_EQ(QTextDocumentFragment::fromHtml(table->tableView()->item(1, 1)->toolTip()).toPlainText(), "ANSWER 00");
}

// Each row is rounded by itself, so a column need not add up to 100: with eight responses 87.5 and
// 12.5 become 88 and 13. The 12.5 case is the telling one, as rounding down or to the even
// neighbour would give 12.
TEST_F(ResultTable, PercentagesAreWholeNumbersRoundedHalfUp)
{
    // Three responses: 1 of 3 is 33 %, 2 of 3 is 67 %.
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->addResponse("a", "blue");
    q->addResponse("b", "blue");
    q->addResponse("c", "green");
    table->setCurrentChartFormatType(OLChartValueFormatType::percent);
    table->setChartQuestion(q);
    EXPECT_EQ(table->rowTexts(0).at(2), "67%");
    EXPECT_EQ(table->rowTexts(1).at(2), "33%");
    EXPECT_EQ(table->countPercentColumnTitle(), "Percent");
    // Eight responses: 1 of 8 is 12.5 %, shown as 13 %.
    auto eighth = std::make_shared<OLShortAnswerQuestion>();
    for (int i = 0; i < 7; ++i)
        eighth->addResponse(QStringLiteral("d%1").arg(i), "red");
    eighth->addResponse("x", "violet");
    table->setChartQuestion(eighth);
    // The text with seven responses sorts first, so the single response stands in row 1.
    EXPECT_EQ(table->rowTexts(1).at(2), "13%");
    zephylRender(table.get(), "OLResultTableViewController-percent");
}

TEST_F(ResultTable, ThePageSurvivesNewRowsUntilItNoLongerExists)
{
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(25));
    table->buttonClicked(table->nextButton());
    table->buttonClicked(table->nextButton());
    ASSERT_EQ(table->currentPage(), 3);
    // 30 rows still make three pages, so page 3 stays, now full, and its first rank is 2 * 10 + 1
    // = 21.
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(30));
    EXPECT_EQ(table->currentPage(), 3);
    EXPECT_EQ(table->rowTexts(0).at(0), "21");
    EXPECT_EQ(table->numberOfRows(), 10);
    table->setCurrentChartFormatType(OLChartValueFormatType::count);
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(30));
    EXPECT_EQ(table->currentPage(), 3);
    zephylRender(table.get(), "OLResultTableViewController-page3");
    // 12 rows make only two pages. Once page 3 is gone the table goes to page 1, not to the
    // nearest page left.
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(12));
    EXPECT_EQ(table->currentPage(), 1);
    // Previous on page 1 changes nothing.
    table->buttonClicked(table->previousButton());
    EXPECT_EQ(table->currentPage(), 1);
    // A null question empties the table, while the value column keeps the title of the format
    // chosen earlier in this test.
    table->setChartQuestion(nullptr);
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_FALSE(table->nextButton()->isEnabled());
    EXPECT_EQ(table->countPercentColumnTitle(), "Count");
    zephylRender(table.get(), "OLResultTableViewController-empty");
}

TEST_F(ResultTable, HeadersAreLabelsAtTheRowsSizeAlignedAsTheirValues)
{
    // The loop below reads the items of row 0, and QTableWidget returns null for a cell without an
    // item, so at least one row is needed.
    table->setChartQuestion(ZephylChartQuestions::shortAnswer(3));
    QTableWidget *view = table->tableView();
    const QFont header = view->horizontalHeader()->font();
    EXPECT_EQ(header.pixelSize(), view->font().pixelSize()) << "one type scale";
    for (int column : {0, 2}) {
        SCOPED_TRACE(column);
        // The alignment value can carry vertical flags too; the mask leaves the horizontal part,
        // the one compared between title and value.
        const auto valueAlignment = Qt::Alignment(view->item(0, column)->textAlignment()) & Qt::AlignHorizontal_Mask;
        const auto titleAlignment =
            Qt::Alignment(view->horizontalHeaderItem(column)->textAlignment()) & Qt::AlignHorizontal_Mask;
        EXPECT_EQ(titleAlignment, valueAlignment);
        EXPECT_EQ(titleAlignment, Qt::AlignHCenter);
    }
    expectTitlesAlignedAsTheirValues(view, table.get(), table->grab().toImage());
}
