#pragma once

#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVWebService/WebServices/OLResultsQuestion.h"
#include "Zephyl/CorrectAnswers/OLCorrectAnswerControlContainerViewController.h"
#include "Zephyl/CorrectAnswers/OLHotspotCorrectAnswerViewController.h"
#include "Zephyl/CorrectAnswers/OLMultipleChoiceCorrectAnswerViewController.h"
#include "platform/OLNotificationCenter.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>

class OLButton;
class OLCorrectAnswerContainerViewController;
class OLPollingSession;
class OLQuestion;
class OLResultTableViewController;

// Shows an image scaled down to fit, centred, never scaled up.
class OLChartImageView : public QWidget {
    Q_OBJECT
public:
    explicit OLChartImageView(QWidget *parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    // Where the image is drawn, in this view; empty without an image.
    QRect imageRect() const;
    QSize sizeHint() const override { return QSize(796, 486); }

signals:
    void layoutChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QImage m_image;
};

// One drawing of a question's results, made off the main thread from a snapshot.
struct OLChartDrawing {
    quint64 sequence = 0;
    QImage image;
    QList<QRectF> answerLocations;
    std::optional<qint64> generationMilliseconds;
};

// A question's results as a chart, word cloud, hot-spot plot or paged table with a
// count/percent toggle, the read-only correct answer after polling and, in edit mode,
// the correct-answer editors whose changes go to the gateway's results session.
//
// Pictures are drawn on the one picture-drawing thread from a copy of the question taken
// on the main thread under the engine's lock; each drawing carries a sequence number, one
// overtaken while it waited is skipped and one older than the picture shown is dropped,
// so a slow live chart never replaces a newer one. While the last polled question is
// being fetched further clicks on the correct-answers button are ignored.
class OLChartViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double kChartWidth = 1592.0;
    static constexpr double kChartHeight = 972.0;

    explicit OLChartViewController(QWidget *parent = nullptr, std::shared_ptr<OLPollingSession> session = nullptr);
    ~OLChartViewController() override;

    OLChartImageView *chartImageView() const { return m_chartImageView; }
    OLButton *chartFormatToggleButton() const { return m_chartFormatToggleButton; }
    OLButton *correctAnswersButton() const { return m_correctAnswersButton; }
    QWidget *multipleChoiceCorrectAnswerContainerView() const { return m_multipleChoiceCorrectAnswerViewController; }
    QWidget *hotspotCorrectAnswerContainerView() const { return m_hotspotCorrectAnswerViewController; }
    QWidget *correctAnswerControlsContainerView() const { return m_correctAnswerControlsViewController; }
    QWidget *resultTableContainerView() const { return m_resultTableContainerView; }
    QWidget *correctAnswerContainerView() const { return m_correctAnswerContainerView; }
    OLMultipleChoiceCorrectAnswerViewController *multipleChoiceCorrectAnswerViewController() const
    {
        return m_multipleChoiceCorrectAnswerViewController;
    }
    OLHotspotCorrectAnswerViewController *hotspotCorrectAnswerViewController() const
    {
        return m_hotspotCorrectAnswerViewController;
    }
    OLCorrectAnswerControlContainerViewController *correctAnswerControlsViewController() const
    {
        return m_correctAnswerControlsViewController;
    }
    OLCorrectAnswerContainerViewController *correctAnswerContainerViewController() const
    {
        return m_correctAnswerContainerViewController;
    }
    OLResultTableViewController *resultTableViewController() const { return m_resultTableViewController; }

    std::shared_ptr<OLQuestion> chartQuestion() const { return m_chartQuestion; }
    void setChartQuestion(const std::shared_ptr<OLQuestion> &question) { m_chartQuestion = question; }
    bool editMode() const { return m_editMode; }
    // Sets the flag alone, as a new question from the container does.
    void setEditModeFlag(bool editing) { m_editMode = editing; }
    bool correctAnswersUpdated() const { return m_correctAnswersUpdated; }
    const std::optional<OLResultsQuestion> &lastResultsQuestion() const { return m_lastResultsQuestion; }
    OLChartValueFormatType currentChartFormatType() const { return m_currentChartFormatType; }
    bool fetching() const { return m_fetching; }
    // Sequence numbers of the last drawing started and of the picture shown.
    quint64 drawSequence() const { return m_drawSequence; }
    quint64 appliedSequence() const { return m_appliedSequence; }

    void displayChart();
    void clearChart();
    void updateImage(const std::shared_ptr<OLQuestion> &question);
    void showCorrectAnswerView(const std::shared_ptr<OLQuestion> &question);
    void updateHotspotCorrectAreaView();
    void buttonClicked(QObject *sender);
    void setEditMode(bool editing);
    void sendCorrectAnswersIfNeeded();
    void viewWillDisappear();

    // Applies a drawing on the main thread unless a newer one is shown.
    void applyDrawing(const OLChartDrawing &drawing, OLQuestionType kind);

    // From the editors.
    void answerClicked(int atIndex);
    void numericResponseCorrectAnswerChanged(const std::optional<OLPXCorrectValue> &correctValues,
                                             const std::optional<OLNumericScoringMethod> &scoringMethod);
    void keywordsChanged(const QStringList &keywords);
    void addHotspotClicked();
    void clearHotspotsClicked();
    void hotspotsUpdated();

    // Draws a question's picture as the view would, on the calling thread.
    static OLChartDrawing draw(const std::shared_ptr<OLQuestion> &snapshot, bool polling, bool editMode, bool useBullets,
                               OLChartValueFormatType format);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    class Adapter;
    void notificationCallback(const OLNotification &notification);
    void pollingStateChanged();
    void layoutOverlays();
    bool polling() const;

    std::shared_ptr<OLPollingSession> m_session;
    OLChartImageView *m_chartImageView = nullptr;
    OLButton *m_chartFormatToggleButton = nullptr;
    OLButton *m_correctAnswersButton = nullptr;
    QWidget *m_resultTableContainerView = nullptr;
    QWidget *m_correctAnswerContainerView = nullptr;
    OLMultipleChoiceCorrectAnswerViewController *m_multipleChoiceCorrectAnswerViewController = nullptr;
    OLHotspotCorrectAnswerViewController *m_hotspotCorrectAnswerViewController = nullptr;
    OLCorrectAnswerControlContainerViewController *m_correctAnswerControlsViewController = nullptr;
    OLCorrectAnswerContainerViewController *m_correctAnswerContainerViewController = nullptr;
    OLResultTableViewController *m_resultTableViewController = nullptr;

    std::shared_ptr<OLQuestion> m_chartQuestion;
    bool m_editMode = false;
    bool m_correctAnswersUpdated = false;
    std::optional<OLResultsQuestion> m_lastResultsQuestion;
    OLChartValueFormatType m_currentChartFormatType = OLChartValueFormatType::percent;

    quint64 m_drawSequence = 0;
    // The latest drawing asked for, read by the drawing thread to skip older ones.
    std::shared_ptr<std::atomic<quint64>> m_requestedSequence = std::make_shared<std::atomic<quint64>>(0);
    quint64 m_appliedSequence = 0;
    bool m_fetching = false;
    quint64 m_fetchSequence = 0;
    QPointer<OLChartViewController> m_self;
    std::shared_ptr<Adapter> m_adapter;
    OLObserverGuard m_openedObserver;
    OLObserverGuard m_closedObserver;
};
