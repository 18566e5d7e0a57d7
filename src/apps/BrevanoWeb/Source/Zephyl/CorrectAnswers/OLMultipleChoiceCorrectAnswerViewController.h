#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <memory>

class OLClickableView;

class OLMultipleChoiceCorrectAnswerViewControllerDelegate {
public:
    virtual ~OLMultipleChoiceCorrectAnswerViewControllerDelegate() = default;
    virtual void answerClicked(int atIndex) = 0;
};

// One clickable area over each bar of a chart drawn at kChartSize. The areas are laid
// out in half-chart coordinates (the bar at half the drawing scale, widened by 7.5 %
// of its drawn width on each side, from the bottom to the top) and then scaled with
// the view, which the chart view lays exactly over the image as shown.
class OLMultipleChoiceCorrectAnswerViewController : public QWidget {
    Q_OBJECT
public:
    static constexpr double kChartWidth = 1592.0;

    explicit OLMultipleChoiceCorrectAnswerViewController(QWidget *parent = nullptr);
    ~OLMultipleChoiceCorrectAnswerViewController() override;

    std::weak_ptr<OLMultipleChoiceCorrectAnswerViewControllerDelegate> delegate() const { return m_delegate; }
    void setDelegate(const std::weak_ptr<OLMultipleChoiceCorrectAnswerViewControllerDelegate> &d) { m_delegate = d; }
    const QList<QRectF> &answerLocations() const { return m_answerLocations; }
    void setAnswerLocations(const QList<QRectF> &locations);
    // The areas in half-chart coordinates: x, 0, width, the view's height.
    QList<QRectF> areaFrames() const;
    QList<OLClickableView *> areaViews() const;

    void viewClicked(int withIndex);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Adapter;
    void layoutAreas();
    // View points per half-chart point; 1 while the view has no width.
    double scale() const { return width() > 0 ? width() / (kChartWidth * 0.5) : 1.0; }

    std::weak_ptr<OLMultipleChoiceCorrectAnswerViewControllerDelegate> m_delegate;
    QList<QRectF> m_answerLocations;
    QList<QPointer<OLClickableView>> m_areas;
    std::shared_ptr<Adapter> m_adapter;
};
