#pragma once

#include "BVDataObjects/DataObjects/Questions/OLNumericScoringMethod.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class OLHotSpotQuestion;
class OLMultipleChoiceQuestion;
class OLNumericResponseQuestion;
class OLPowerPointProxyProtocol;
class OLQuestion;
class OLShortAnswerQuestion;
class OLAddResultSlideWindowController;

// Posted with no object after a result slide was deleted; the question page redraws.
inline const QString kUpdateTaskPaneNotification = QStringLiteral("OLUpdateTaskPaneNotification");

// The questions of the slides selected in PowerPoint, filed by kind, with one property per
// setting the task pane shows. A getter gives the value every question concerned shares
// (none when they differ or there are none); a setter changes the questions in place, on
// the main thread, and queues each changed question's pushes to PowerPoint, in order, on
// the push queue.
class OLSelectedQuestions {
public:
    OLSelectedQuestions();
    ~OLSelectedQuestions();

    std::shared_ptr<OLPowerPointProxyProtocol> powerPointProxy() const { return m_powerPointProxy; }
    void setPowerPointProxy(const std::shared_ptr<OLPowerPointProxyProtocol> &proxy) { m_powerPointProxy = proxy; }

    void addQuestion(const std::shared_ptr<OLQuestion> &question);
    const QList<std::shared_ptr<OLQuestion>> &allQuestions() const { return m_allQuestions; }

    bool multipleTypesSelected() const;
    qint64 count() const { return m_allQuestions.size(); }
    qint64 multipleChoiceCount() const { return m_multipleChoiceQuestions.size(); }
    qint64 shortAnswerCount() const { return m_shortAnswerQuestions.size(); }
    qint64 wordCloudCount() const { return m_wordCloudQuestions.size(); }
    qint64 numericResponseCount() const { return m_numericResponseQuestions.size(); }
    qint64 hotSpotCount() const { return m_hotSpotQuestions.size(); }

    bool showPoints() const;
    std::optional<double> correctPoints() const;
    // Clamped to the score range; a value that is not a number writes nothing.
    void setCorrectPoints(std::optional<double> points);
    std::optional<bool> anonymous() const;
    void setAnonymous(std::optional<bool> value);
    std::optional<bool> hasCountdownTimer() const;
    void setHasCountdownTimer(std::optional<bool> value);
    std::optional<qint64> countdownTime() const;
    // Clamped to the countdown range.
    void setCountdownTime(std::optional<qint64> seconds);
    std::optional<OLShowResultsType> showResults() const;
    void setShowResults(std::optional<OLShowResultsType> value);
    std::optional<OLChartValueFormatType> chartValueFormat() const;
    void setChartValueFormat(std::optional<OLChartValueFormatType> value);
    std::optional<OLChartColorType> chartColorType() const;
    void setChartColorType(std::optional<OLChartColorType> value);
    // One entry per colour position; none where the questions differ.
    QList<std::optional<QColor>> definedColors() const;
    void setDefinedColors(const QList<std::optional<QColor>> &colors);
    std::optional<QColor> definedLabelColor() const;
    void setDefinedLabelColor(std::optional<QColor> color);
    bool showDefinedColors() const;
    bool showMCChartOptions() const { return multipleChoiceCount() > 0; }
    std::optional<bool> useBulletsOnChart() const;
    void setUseBulletsOnChart(std::optional<bool> value);
    bool showCorrectAnswerIndicators() const { return multipleChoiceCount() > 0; }
    std::optional<bool> correctAnswerIndicators() const;
    void setCorrectAnswerIndicators(std::optional<bool> value);
    bool showMultipleResponses() const { return multipleChoiceCount() > 0; }
    std::optional<bool> multipleResponses() const;
    void setMultipleResponses(std::optional<bool> value);
    std::optional<OLResultsChartType> chartType() const;
    void setChartType(std::optional<OLResultsChartType> type);
    bool hasChart() const;
    bool chartLabelsVisible() const;
    bool chartColorsVisible() const;
    bool chartValuesVisible() const;
    bool showMCAnswers() const;
    bool answerVisible(qint64 index) const;
    bool answerCorrect(qint64 index) const;
    void setCorrectAnswer(qint64 index, bool correct);
    bool showKeywords() const;
    QString keywords() const;
    void setKeywords(const QString &text);
    bool showCaseSensitive() const { return shortAnswerCount() > 0; }
    std::optional<bool> caseSensitive() const;
    void setCaseSensitive(std::optional<bool> value);
    bool showWordCloudCaseSensitive() const { return wordCloudCount() > 0; }
    std::optional<bool> wordCloudCaseSensitive() const;
    void setWordCloudCaseSensitive(std::optional<bool> value);
    bool showNumericResponseScoring() const;
    std::optional<OLNumericScoringMethod> numericScoringMethod() const;
    void setNumericScoringMethod(std::optional<OLNumericScoringMethod> method);
    // A value that is not finite writes nothing.
    double correctValue() const;
    void setCorrectValue(double value);
    double minValue() const;
    void setMinValue(double value);
    double maxValue() const;
    void setMaxValue(double value);

    void addChart();
    bool selectedQuestionHasResultSlide() const;
    void updateResultSlide();
    bool showHotSpotButtons() const;
    std::shared_ptr<OLHotSpotQuestion> hotSpotQuestion() const;

    // Replaces the insert-result-slide dialog (which runs modally) for callers that
    // cannot run a modal session.
    using ResultSlideDialogRunner = std::function<void(const std::shared_ptr<OLMultipleChoiceQuestion> &)>;
    void setResultSlideDialogRunner(ResultSlideDialogRunner runner) { m_resultSlideDialogRunner = std::move(runner); }

    // The ten chart colour positions.
    static constexpr qint64 kDefinedColorCount = 10;

private:
    using Push = std::function<void(OLPowerPointProxyProtocol &, const std::shared_ptr<OLQuestion> &)>;
    // Queues the pushes for the question as it stands now (a copy, so later edits on the
    // main thread and the pushes on the queue never share it).
    void push(const std::shared_ptr<OLQuestion> &question, QList<Push> pushes);
    static Push uqd();
    static Push refreshChart(bool resetPosition);
    static Push refreshChartIf(OLChartColorType colorType);
    static void updateChart(OLPowerPointProxyProtocol &proxy, const std::shared_ptr<OLQuestion> &question,
                            bool resetPosition);
    std::shared_ptr<OLMultipleChoiceQuestion> singleMultipleChoice() const;
    std::shared_ptr<OLNumericResponseQuestion> singleNumericResponse() const;
    template <typename Setter>
    void setNumericBound(double value, Setter set);

    std::shared_ptr<OLPowerPointProxyProtocol> m_powerPointProxy;
    QList<std::shared_ptr<OLQuestion>> m_allQuestions;
    QList<std::shared_ptr<OLMultipleChoiceQuestion>> m_multipleChoiceQuestions;
    QList<std::shared_ptr<OLShortAnswerQuestion>> m_shortAnswerQuestions;
    QList<std::shared_ptr<OLNumericResponseQuestion>> m_numericResponseQuestions;
    QList<std::shared_ptr<OLShortAnswerQuestion>> m_wordCloudQuestions;
    QList<std::shared_ptr<OLHotSpotQuestion>> m_hotSpotQuestions;
    ResultSlideDialogRunner m_resultSlideDialogRunner;
    // Made by the first updateResultSlide() that needs it, then kept.
    std::unique_ptr<OLAddResultSlideWindowController> m_addResultSlideWindow;
};
