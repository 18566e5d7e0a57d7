/*
 * Lists a question's results page by page as rank, response, and count or percent.
 * setChartQuestion() takes over the results and the response count, updateState() brings the page
 * number into range, and reloadData() rebuilds the visible rows from rowTexts(). Pages count from
 * 1, and the page buttons change the number and reload. The value format is read from the settings
 * at construction and decides both the third column's text and its title.
 */
#include "Zephyl/OLResultTableViewController.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResult.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"
#include "BVDataObjects/Utilities/OLNumberFormatters.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVUI/UI/Buttons/OLThemeButtonCell.h"
#include "BVUI/UI/Views/OLPlainText.h"
#include "BVUI/UI/Views/OLTableHeaderView.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerTexts.h"
#include "platform/OLLocalizedString.h"

#include <QHBoxLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
constexpr int kResultTableTextPixels = 16;
// Room beside each title, so a narrow column does not crowd its neighbour.
constexpr int kHeaderAir = 24;
} // namespace

// Uses the same text size as the rows, which get theirs in the table's constructor.
OLResultTableHeaderCell::OLResultTableHeaderCell(QWidget *parent) : OLTableHeaderView(parent)
{
    QFont font = this->font();
    font.setPixelSize(kResultTableTextPixels);
    setFont(font);
    setShowsBottomLine(false);
}

// Widens what the base class measures by 24 pixels, so 40 becomes 64. This affects the rank and
// value columns, which are sized to their contents; the response column stretches over what is
// left.
QSize OLResultTableHeaderCell::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = OLTableHeaderView::sectionSizeFromContents(logicalIndex);
    size.rwidth() += kHeaderAir;
    return size;
}

OLResultTableViewController::OLResultTableViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OLResultTableViewController"));
    // Without software settings the member keeps its default format.
    if (auto settings = OLSettingsController::sharedInstance()->softwareSettings())
        m_currentChartFormatType = settings->zephylChartValueFormat();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tableView = new QTableWidget(0, 3, this);
    m_tableView->setObjectName(QStringLiteral("tableView"));
    auto *header = new OLResultTableHeaderCell(m_tableView);
    header->setFixedHeight(kHeaderHeight);
    m_tableView->setHorizontalHeader(header);
    m_tableView->setItemDelegate(new OLTableCellDelegate(m_tableView));
    // This call creates the header items that the following lines use, so it has to come before
    // them. The third title is left empty and filled in by updateCountPercentColumnTitle() at the
    // end of the constructor.
    m_tableView->setHorizontalHeaderLabels(
        {OLLocalizedString("Rank", "rank header"), OLLocalizedString("Response", "response header"), QString()});
    // The titles are translated, so each column also carries a fixed name under UserRole that does
    // not change with the language.
    m_tableView->horizontalHeaderItem(0)->setData(Qt::UserRole, QStringLiteral("rankColumn"));
    m_tableView->horizontalHeaderItem(1)->setData(Qt::UserRole, QStringLiteral("responseColumn"));
    m_tableView->horizontalHeaderItem(2)->setData(Qt::UserRole, QStringLiteral("countColumn"));
    // Each title stands as its column's values do: rank and count centred.
    m_tableView->horizontalHeaderItem(0)->setTextAlignment(Qt::AlignCenter);
    m_tableView->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_tableView->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignCenter);
    m_tableView->verticalHeader()->hide();
    m_tableView->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_tableView->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Modes for single sections need the sections to exist, and the header has them once it is
    // attached to the three-column table.
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_tableView->setShowGrid(false);
    m_tableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableView->setFocusPolicy(Qt::NoFocus);
    // Scroll bars are not needed for the rows: paging limits their number, and the minimum height
    // set below has room for the header and a full page.
    m_tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tableView->setFrameShape(QFrame::NoFrame);
    QFont rowFont = m_tableView->font();
    rowFont.setPixelSize(kResultTableTextPixels);
    m_tableView->setFont(rowFont);
    m_tableView->setMinimumHeight(kHeaderHeight + kPageSize * kRowHeight);
    layout->addWidget(m_tableView, 1);

    auto *buttons = new QHBoxLayout;
    m_previousButton =
        new OLButton(std::make_shared<OLThemeButtonCell>(OLLocalizedString("Previous", "previous page button")), this);
    m_previousButton->setObjectName(QStringLiteral("previousButton"));
    m_nextButton = new OLButton(std::make_shared<OLThemeButtonCell>(OLLocalizedString("Next", "next page button")), this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    buttons->addStretch(1);
    buttons->addWidget(m_previousButton);
    buttons->addWidget(m_nextButton);
    layout->addLayout(buttons);
    connect(m_previousButton, &QPushButton::clicked, this, [this] { buttonClicked(m_previousButton); });
    connect(m_nextButton, &QPushButton::clicked, this, [this] { buttonClicked(m_nextButton); });

    // Needs the table and both buttons, so it runs after they are made; with no results yet it
    // disables the buttons and leaves the table empty.
    updateState();
    updateCountPercentColumnTitle();
}

void OLResultTableViewController::setChartQuestion(const std::shared_ptr<OLQuestion> &question)
{
    // The current page is kept when it still exists, so new results for a question being viewed do
    // not throw the reader back to page 1.
    m_chartQuestion = question;
    if (question) {
        const auto results = question->results();
        // The response count is the divisor for the percent values; a question without results
        // gives 0 and an empty list.
        m_responseCount = results ? results->responseCount() : 0;
        m_results = results ? results->results() : QList<std::shared_ptr<OLResult>>();
    } else {
        m_results.clear();
    }
    updateState();
    updateCountPercentColumnTitle();
}

// Rounds up: no results give 0 pages, exactly kPageSize results give 1 and one more gives 2.
int OLResultTableViewController::pageCount() const { return int((m_results.size() + kPageSize - 1) / kPageSize); }

int OLResultTableViewController::numberOfRows() const
{
    if (m_results.isEmpty())
        return 0;
    // Every page before the last is full.
    if (m_currentPage < pageCount())
        return kPageSize;
    // The last page holds the rest: with two full pages and 3 more results, page 3 has 3 rows.
    return std::max(0, int(m_results.size()) - (m_currentPage - 1) * kPageSize);
}

void OLResultTableViewController::updateState()
{
    // Both buttons are enabled together as soon as there is a second page; buttonClicked() handles
    // the first and last page.
    const bool paging = m_results.size() > kPageSize;
    m_previousButton->setEnabled(paging);
    m_nextButton->setEnabled(paging);
    // Must come before reloadData(), which computes rows from the page number. An empty list has 0
    // pages, so this also returns to page 1 there.
    if (m_currentPage > pageCount())
        m_currentPage = 1;
    reloadData();
}

void OLResultTableViewController::buttonClicked(QObject *sender)
{
    // Reported before the range checks, so a press that cannot turn the page counts as well.
    if (m_chartQuestion)
        OLAnalyticsReporter::sharedReporter()->logPagingUsed(m_chartQuestion->guid());
    if (sender == m_previousButton) {
        // Paging stops at both ends and does not wrap around, which keeps the page number valid
        // for numberOfRows().
        if (m_currentPage <= 1)
            return;
        --m_currentPage;
    } else if (sender == m_nextButton) {
        if (m_currentPage >= pageCount())
            return;
        ++m_currentPage;
    } else {
        return;
    }
    reloadData();
}

QStringList OLResultTableViewController::rowTexts(int row) const
{
    // The index runs through the whole list: row 0 of page 2 is index kPageSize, so ranks continue
    // across pages.
    const qsizetype index = qsizetype(m_currentPage - 1) * kPageSize + row;
    // Three empty texts instead of an empty list, because reloadData() reads columns 0 to 2
    // without checking.
    if (row < 0 || index < 0 || index >= m_results.size() || !m_results.at(index))
        return {QString(), QString(), QString()};
    const auto &result = m_results.at(index);
    QString value;
    if (m_currentChartFormatType == OLChartValueFormatType::count) {
        value = QString::number(result->count());
    } else {
        // No responses give 0 %, never a division by zero.
        const double share = m_responseCount > 0 ? double(result->count()) / double(m_responseCount) * 100.0 : 0.0;
        // The share is already in percent: 2 of 8 responses pass 25.0 to the formatter.
        value =
            OLCorrectAnswerTexts::format(OLLocalizedString("%@%%", "value followed by a percent symbol, parameter is the value"),
                                         {OLNumberFormatters::sharedFormatter()->stringForPoints(share, 0, true)});
        // Turns a doubled sign left over from the template into one, so "25%%" reads "25%".
        value.replace(QStringLiteral("%%"), QStringLiteral("%"));
    }
    // The rank is the position in the list, so equal counts still get different ranks and the
    // order is the one the results came in.
    return {QString::number(index + 1), result->name(), value};
}

void OLResultTableViewController::reloadData()
{
    const int rows = numberOfRows();
    // Removes the old items but keeps the header items, whose titles and names are still needed.
    m_tableView->clearContents();
    m_tableView->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const QStringList texts = rowTexts(row);
        // Row 0 grey, then alternating with white.
        const QColor background = row % 2 == 1 ? QColor(Qt::white) : OLColor::customGray1();
        for (int column = 0; column < 3; ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            item->setBackground(background);
            item->setForeground(OLColor::customTextColor());
            // An answer is a participant's text, shown as written.
            if (column == 1)
                item->setToolTip(OLPlainText::toolTip(texts.at(column)));
            // Matches the header: the response stays left-aligned, the other two columns are
            // centred.
            if (column != 1)
                item->setTextAlignment(Qt::AlignCenter);
            // The table takes ownership of the item.
            m_tableView->setItem(row, column, item);
        }
    }
}

QString OLResultTableViewController::countPercentColumnTitle() const
{
    // Any format other than count is titled as percent, the same test rowTexts() uses, so title
    // and values agree.
    return m_currentChartFormatType == OLChartValueFormatType::count ? OLLocalizedString("Count", "count header")
                                                                     : OLLocalizedString("Percent", "percent header");
}

void OLResultTableViewController::updateCountPercentColumnTitle()
{
    m_tableView->horizontalHeaderItem(2)->setText(countPercentColumnTitle());
}
