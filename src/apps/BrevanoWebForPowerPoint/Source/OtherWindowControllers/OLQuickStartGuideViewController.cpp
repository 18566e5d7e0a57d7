/*
 * Shows one card per guide topic and turns a click on a card into a request for that topic's
 * video. The constructor builds the scroll view and the clip view inside it, then viewDidLoad
 * reads the topics and makes one card for each, so the clip view has to exist first. Card
 * positions and the scroll view's size are not fixed there: each resize runs viewWillLayout, which
 * takes its figures from layoutFor. A click goes from the card view to CardDelegate, through the
 * main queue to cardViewClicked, and from there to the parent container.
 */
#include "OtherWindowControllers/OLQuickStartGuideViewController.h"

#include "OtherWindowControllers/OLQuickStartContainerController.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "platform/OLBundle.h"
#include "platform/OLQueue.h"

#include <QGridLayout>
#include <QImage>
#include <QPixmap>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kCardWidth = OLCardViewCollectionViewItem::kCardWidth;
constexpr double kRowHeight = OLCardViewCollectionViewItem::kCardHeight;

// The application's picture of that name, from the bundle's resources.
QImage namedImage(const QString &name)
{
    // An empty name, a name without a PNG in the bundle and a file that cannot be read all end as
    // a null image, so callers need just one isNull test.
    if (name.isEmpty())
        return {};
    const QString path = OLBundle::main()->pathForResource(name, QStringLiteral("png"));
    return path.isEmpty() ? QImage() : QImage(path);
}
} // namespace

// Forwards the cards' clicks to the page on the main queue, while the page lives.
class OLQuickStartGuideViewController::CardDelegate : public OLCardViewDelegate {
public:
    explicit CardDelegate(OLQuickStartGuideViewController *page) : m_page(page) {}
    void cardViewClicked(OLCardView *cardView, const QVariant &representedObject) override
    {
        // Both pointers are guarded because the page or the card may be deleted before the queued
        // block runs. The topic itself is copied into the block, so it does not depend on the
        // card.
        QPointer<OLQuickStartGuideViewController> page = m_page;
        QPointer<OLCardView> card = cardView;
        OLQueue::main()->async([page, card, representedObject] {
            if (page)
                page->cardViewClicked(card, representedObject);
        });
    }

private:
    QPointer<OLQuickStartGuideViewController> m_page;
};

OLQuickStartGuideViewController::Layout OLQuickStartGuideViewController::layoutFor(qsizetype n, double width, double height)
{
    Layout layout;
    // Twenty points of the page width are kept free before cards are counted. With cards 200 wide,
    // a page 650 wide leaves 630, so three fit in a row. Five such cards need ceil(1000 / 630) = 2
    // rows, and since three is less than five the scroll view takes the whole page width.
    const double usable = width - 20;
    layout.cardsPerRow = usable > 0 ? int(std::floor(usable / kCardWidth)) : 0;
    layout.scrollViewWidth = layout.cardsPerRow >= n ? double(n) * kCardWidth + 42 : width;
    // A page too narrow for any width has no rows to measure.
    const double rows = usable > 0 ? std::ceil(double(n) * kCardWidth / usable) : 0;
    layout.contentHeight = rows * kRowHeight + 2;
    // The scroll view is never higher than its content; on a lower page it takes the page's height
    // and the rest is reached by scrolling.
    layout.scrollViewHeight = height > layout.contentHeight ? layout.contentHeight : height;
    return layout;
}

OLQuickStartGuideViewController::OLQuickStartGuideViewController(QWidget *parent)
    : QWidget(parent), m_cardDelegate(std::make_shared<CardDelegate>(this))
{
    setObjectName(QStringLiteral("quickStartGuideViewController"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, OLColor::customViewBackground());
    setPalette(colours);

    m_scrollView = new QScrollArea(this);
    m_scrollView->setObjectName(QStringLiteral("scrollView"));
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The clip view is sized by viewWillLayout, so the scroll area must not stretch it to its own
    // size.
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setPalette(colours);
    m_clipView = new QWidget;
    m_clipView->setObjectName(QStringLiteral("clipView"));
    m_clipView->setAutoFillBackground(true);
    m_clipView->setPalette(colours);
    // The scroll area takes ownership of the clip view here, which is why it was made without a
    // parent.
    m_scrollView->setWidget(m_clipView);
    viewDidLoad();
}

OLQuickStartGuideViewController::~OLQuickStartGuideViewController() { m_cardDelegate.reset(); }

void OLQuickStartGuideViewController::viewDidLoad()
{
    m_quickStartGuideItems.loadItems();
    for (qsizetype i = 0; i < numberOfItemsInSection(0); ++i)
        m_cards.push_back(itemForRepresentedObjectAt(i));
}

qsizetype OLQuickStartGuideViewController::numberOfItemsInSection(int section) const
{
    return section == 0 ? m_quickStartGuideItems.items().size() : 0;
}

std::unique_ptr<OLCardViewCollectionViewItem> OLQuickStartGuideViewController::itemForRepresentedObjectAt(qsizetype index)
{
    auto card = std::make_unique<OLCardViewCollectionViewItem>(m_clipView);
    const OLQuickStartGuideItem item = m_quickStartGuideItems.items().at(index);
    QImage picture = namedImage(item.imageName);
    // A topic with no picture, or with one that cannot be loaded, gets the common placeholder. If
    // that is missing too, the card is left without a pixmap.
    if (picture.isNull())
        picture = namedImage(QStringLiteral("quick_start_unknown"));
    if (!picture.isNull())
        card->cardViewImage()->setPixmap(QPixmap::fromImage(
            picture.scaled(card->cardViewImage()->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    card->titleLabel()->setText(item.name);
    card->view()->setDelegate(m_cardDelegate);
    // The whole topic travels with the card and comes back in cardViewClicked, so a click needs no
    // index into the list.
    card->view()->setRepresentedObject(QVariant::fromValue(item));
    return card;
}

void OLQuickStartGuideViewController::cardViewClicked(OLCardView *, const QVariant &representedObject)
{
    // A page that is not inside a container ignores the click.
    if (auto *container = OLQuickStartContainerController::containerOf(this))
        container->performSegue(QString::fromLatin1(OLQuickStartContainerController::kShowVideo), representedObject);
}

void OLQuickStartGuideViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    viewWillLayout();
}

void OLQuickStartGuideViewController::viewWillLayout()
{
    const qsizetype n = qsizetype(m_cards.size());
    const Layout layout = layoutFor(n, width(), height());
    m_scrollViewWidth = layout.scrollViewWidth;
    m_scrollViewHeight = layout.scrollViewHeight;
    // A row of cards is centred in the scroll view (21 points either side when all fit).
    const int perRow = std::max(1, layout.cardsPerRow);
    const int used = int(std::min<qsizetype>(n, perRow)) * int(kCardWidth);
    // When all cards fit, the scroll view is 42 points wider than the row, which gives a margin of
    // 21. In the example of 650 points with three cards of 200, it is 25.
    const int margin = std::max(0, int(layout.scrollViewWidth - used) / 2);
    for (qsizetype i = 0; i < n; ++i)
        m_cards[size_t(i)]->view()->move(margin + int(i % perRow) * int(kCardWidth), 1 + int(i / perRow) * int(kRowHeight));
    const int rows = n > 0 ? int((n + perRow - 1) / perRow) : 0;
    // Rows are counted again here from whole cards, because layoutFor divides by the full usable
    // width and can count fewer. Four cards of 200 in 390 usable points give 3 rows there but 4
    // here, and the larger height keeps the last card inside the clip view.
    m_clipView->resize(std::max(int(layout.scrollViewWidth), used + margin),
                       std::max(int(layout.contentHeight), rows * int(kRowHeight) + 2));
    m_scrollView->setGeometry(int((width() - layout.scrollViewWidth) / 2), int((height() - layout.scrollViewHeight) / 2),
                              int(layout.scrollViewWidth), int(layout.scrollViewHeight));
    m_clipView->updateGeometry();
    m_scrollView->updateGeometry();
}
