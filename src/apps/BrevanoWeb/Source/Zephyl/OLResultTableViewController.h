#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include "BVUI/UI/Views/OLTableHeaderView.h"

#include <QHeaderView>
#include <QList>
#include <QWidget>

#include <memory>

class OLButton;
class OLQuestion;
class OLResult;
class QTableWidget;

// The table's header: white, titles in a 32-point system font in the text colour, no
// bezel and no separator lines.
class OLResultTableHeaderCell : public OLTableHeaderView {
    Q_OBJECT
public:
    explicit OLResultTableHeaderCell(QWidget *parent = nullptr);

protected:
    // Wide enough for the title with its margins, and for a little air.
    QSize sectionSizeFromContents(int logicalIndex) const override;
};

// Short-answer and numeric results as a ranked table, ten rows a page. The page
// survives new rows and formats; it returns to 1 only when it no longer exists.
class OLResultTableViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPageSize = 10;
    static constexpr int kRowHeight = 35;
    static constexpr int kHeaderHeight = 40;

    explicit OLResultTableViewController(QWidget *parent = nullptr);

    QTableWidget *tableView() const { return m_tableView; }
    OLButton *previousButton() const { return m_previousButton; }
    OLButton *nextButton() const { return m_nextButton; }
    int currentPage() const { return m_currentPage; }
    const QList<std::shared_ptr<OLResult>> &results() const { return m_results; }
    qint64 responseCount() const { return m_responseCount; }
    std::shared_ptr<OLQuestion> chartQuestion() const { return m_chartQuestion; }
    void setChartQuestion(const std::shared_ptr<OLQuestion> &question);
    OLChartValueFormatType currentChartFormatType() const { return m_currentChartFormatType; }
    void setCurrentChartFormatType(OLChartValueFormatType type) { m_currentChartFormatType = type; }

    int pageCount() const;
    int numberOfRows() const;
    // The texts of a row as shown: rank, response, count or percent ("" outside the rows).
    QStringList rowTexts(int row) const;
    QString countPercentColumnTitle() const;

    void buttonClicked(QObject *sender);
    void updateState();
    void updateCountPercentColumnTitle();

private:
    void reloadData();

    QTableWidget *m_tableView = nullptr;
    OLButton *m_previousButton = nullptr;
    OLButton *m_nextButton = nullptr;
    int m_currentPage = 1;
    QList<std::shared_ptr<OLResult>> m_results;
    qint64 m_responseCount = 0;
    std::shared_ptr<OLQuestion> m_chartQuestion;
    OLChartValueFormatType m_currentChartFormatType = OLChartValueFormatType::percent;
};
