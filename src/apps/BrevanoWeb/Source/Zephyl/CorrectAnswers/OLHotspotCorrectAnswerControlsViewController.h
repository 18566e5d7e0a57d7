/*
 * Offers a small button bar whose clicks reach the owner through a delegate, so the bar itself
 * knows nothing of the hot spots.
 */
#pragma once

#include <QWidget>

#include <memory>

class OLButton;

class OLHotspotCorrectAnswerControlsDelegate {
public:
    virtual ~OLHotspotCorrectAnswerControlsDelegate() = default;
    virtual void addHotspotClicked() = 0;
    virtual void clearHotspotsClicked() = 0;
};

// Add and Clear under a hot-spot picture being marked.
class OLHotspotCorrectAnswerControlsViewController : public QWidget {
    Q_OBJECT
public:
    explicit OLHotspotCorrectAnswerControlsViewController(QWidget *parent = nullptr);

    OLButton *addHotspotButton() const { return m_addHotspotButton; }
    OLButton *clearButton() const { return m_clearButton; }
    std::weak_ptr<OLHotspotCorrectAnswerControlsDelegate> delegate() const { return m_delegate; }
    // Held weakly: the caller must keep the delegate alive, or clicks go nowhere.
    void setDelegate(const std::weak_ptr<OLHotspotCorrectAnswerControlsDelegate> &d) { m_delegate = d; }

    void buttonClicked(QObject *sender);

private:
    // Both buttons are children of this widget, which deletes them.
    OLButton *m_addHotspotButton = nullptr;
    OLButton *m_clearButton = nullptr;
    std::weak_ptr<OLHotspotCorrectAnswerControlsDelegate> m_delegate;
};
