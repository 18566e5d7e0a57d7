#pragma once

#include "DataObjects/QuickStartGuide/OLQuickStartGuideItems.h"
#include "OtherWindowControllers/OLCardViewCollectionViewItem.h"

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <memory>
#include <vector>

// The quick-start guide's page of cards, one per topic, read from the guide file when
// the page is made. The cards sit in a scroll view that is as wide as the cards of one
// row when they all fit and as high as their rows when the page allows. A click on a
// card asks the parent container to show that topic's video.
class OLQuickStartGuideViewController : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        int cardsPerRow = 0;
        double scrollViewWidth = 0;
        double contentHeight = 0;
        double scrollViewHeight = 0;
    };
    // The scroll view's size for n cards in a page of width W and height H.
    static Layout layoutFor(qsizetype n, double width, double height);

    explicit OLQuickStartGuideViewController(QWidget *parent = nullptr);
    ~OLQuickStartGuideViewController() override;

    QScrollArea *scrollView() const { return m_scrollView; }
    QWidget *clipView() const { return m_clipView; }
    double scrollViewWidthConstraint() const { return m_scrollViewWidth; }
    double scrollViewHeightConstraint() const { return m_scrollViewHeight; }
    const OLQuickStartGuideItems &quickStartGuideItems() const { return m_quickStartGuideItems; }

    int numberOfSections() const { return 1; }
    qsizetype numberOfItemsInSection(int section) const;
    const std::vector<std::unique_ptr<OLCardViewCollectionViewItem>> &cards() const { return m_cards; }

    void cardViewClicked(OLCardView *cardView, const QVariant &representedObject);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class CardDelegate;

    void viewDidLoad();
    void viewWillLayout();
    std::unique_ptr<OLCardViewCollectionViewItem> itemForRepresentedObjectAt(qsizetype index);

    OLQuickStartGuideItems m_quickStartGuideItems;
    QPointer<QScrollArea> m_scrollView;
    QPointer<QWidget> m_clipView;
    double m_scrollViewWidth = 0;
    double m_scrollViewHeight = 0;
    std::vector<std::unique_ptr<OLCardViewCollectionViewItem>> m_cards;
    std::shared_ptr<CardDelegate> m_cardDelegate;
};
