#pragma once

#include "OtherWindowControllers/OLQuickStartGuidePage.h"
#include "OtherWindowControllers/OLQuickStartGuideViewController.h"

#include <QPointer>
#include <QVariant>
#include <QWidget>

// The quick-start guide's window: one page at a time in its container view, the cards
// first, a topic's video after a card is clicked, new cards after Back. Each page is
// made anew, so the cards read the guide file again.
class OLQuickStartContainerController : public QWidget {
    Q_OBJECT
public:
    static constexpr const char *kShowGuide = "showQuickStartGuide";
    static constexpr const char *kShowVideo = "showQuickStartVideo";

    explicit OLQuickStartContainerController(QWidget *parent = nullptr);
    ~OLQuickStartContainerController() override;

    QWidget *containerView() const { return m_containerView; }
    OLQuickStartGuideViewController *quickStartGuideController() const { return m_quickStartGuideController; }
    OLQuickStartGuidePage *quickStartGuideVideoController() const { return m_quickStartGuideVideoController; }

    // "showQuickStartGuide" (no sender) and "showQuickStartVideo" (the card's item);
    // any other identifier does nothing.
    void performSegue(const QString &identifier, const QVariant &sender);

    // The container a page sits in, or null.
    static OLQuickStartContainerController *containerOf(const QWidget *page);

private:
    void showPage(QWidget *page);

    QPointer<QWidget> m_containerView;
    QPointer<OLQuickStartGuideViewController> m_quickStartGuideController;
    QPointer<OLQuickStartGuidePage> m_quickStartGuideVideoController;
};
