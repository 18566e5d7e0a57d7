// The quick-start guide: the guide file's strict decoding, the card page's layout
// numbers, a card click leading to its video and Back to new cards, and the card's look.
#include "TestBundle.h"
#include "WindowRender.h"

#include "DataObjects/QuickStartGuide/OLQuickStartGuideItems.h"
#include "OtherWindowControllers/OLQuickStartContainerController.h"
#include "OtherWindowControllers/OLQuickStartGuideVideoController.h"
#include "OtherWindowControllers/OLQuickStartGuideViewController.h"
#include "UI/OLCardView.h"

#include "BVDataObjects/Extensions/OLColor.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QPainter>

namespace {

QByteArray guideOf(int cards)
{
    QByteArray json = "[";
    for (int i = 0; i < cards; ++i)
        json += QStringLiteral(R"(%1{"Name": "Topic %2", "Description": "d", "HelpImage": "quick_start_slide_show", )"
                               R"("VideoFile": "quick_start_slide_show.ogv"})")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i + 1)
                    .toUtf8();
    return json + "]";
}

void click(QWidget *widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 60), widget->mapToGlobal(QPointF(20, 60)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

} // namespace

TEST(QuickStartGuide, ReadsTheShippedGuideAndRefusesAnyIncompleteTopic)
{
    TestBundle bundle;
    OLQuickStartGuideItems guide;
    guide.loadItems();
    EXPECT_TRUE(guide.items().isEmpty()); // no guide file

    for (const QString &file : {QStringLiteral("QuickStartGuide.json"), QStringLiteral("quick_start_slide_show.ogv"),
                                QStringLiteral("quick_start_mobile.ogv")})
        bundle.copyShippedResource(file);
    guide.loadItems();
    ASSERT_EQ(guide.items().size(), 2);
    for (const OLQuickStartGuideItem &item : guide.items()) {
        EXPECT_FALSE(item.name.isEmpty());
        ASSERT_TRUE(item.videoURL().has_value()) << item.video.toStdString();
        EXPECT_TRUE(item.videoURL()->isLocalFile());
    }

    struct Case {
        const char *json;
        qsizetype items;
    };
    const Case cases[] = {
        {R"([{"Name": "A", "Description": "", "HelpImage": "x", "VideoFile": "v"}])", 1},
        {R"([{"Name": "A", "Description": "", "HelpImage": "x", "VideoFile": "v"},
             {"Name": "B", "Description": "", "HelpImage": "x"}])", 0},
        {R"([{"Name": 7, "Description": "", "HelpImage": "x", "VideoFile": "v"}])", 0},
        {R"({"Name": "A"})", 0},
        {"[", 0},
        {"[\xff\xfe]", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        bundle.writeResource(QStringLiteral("QuickStartGuide.json"), c.json);
        guide.loadItems();
        EXPECT_EQ(guide.items().size(), c.items);
    }

    // The video is the bundle's file; a name without an extension is looked up as such.
    OLQuickStartGuideItem item{QStringLiteral("A"), QString(), QString(), QStringLiteral("clip")};
    EXPECT_FALSE(item.videoURL().has_value());
    bundle.writeResource(QStringLiteral("clip"), "x");
    EXPECT_EQ(item.videoURL(), QUrl::fromLocalFile(bundle.resourcePath() + QStringLiteral("/clip")));
    item.video.clear();
    EXPECT_FALSE(item.videoURL().has_value());
}

TEST(QuickStartGuide, CardPageLayoutNumbers)
{
    struct Case {
        qsizetype cards;
        double width, height;
        int perRow;
        double scrollWidth, contentHeight, scrollHeight;
    };
    const Case cases[] = {
        {2, 500, 400, 3, 362, 212, 212},   // all fit: n x 160 + 42
        {7, 500, 800, 3, 500, 632, 632},   // the full width; ceil(1120 / 480) rows
        {7, 500, 400, 3, 500, 632, 400},   // limited to the page's height
        {3, 500, 212, 3, 522, 212, 212},   // exactly fills the height: the height stays H
        {0, 500, 400, 3, 42, 2, 2},
        {2, 10, 400, 0, 10, 2, 2},         // no usable width: no rows to measure
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cards << " cards in " << c.width << " x " << c.height);
        const auto layout = OLQuickStartGuideViewController::layoutFor(c.cards, c.width, c.height);
        EXPECT_EQ(layout.cardsPerRow, c.perRow);
        EXPECT_DOUBLE_EQ(layout.scrollViewWidth, c.scrollWidth);
        EXPECT_DOUBLE_EQ(layout.contentHeight, c.contentHeight);
        EXPECT_DOUBLE_EQ(layout.scrollViewHeight, c.scrollHeight);
    }

    // The page applies them to its scroll view when it lays out.
    TestBundle bundle;
    bundle.writeResource(QStringLiteral("QuickStartGuide.json"), guideOf(2));
    OLQuickStartGuideViewController page;
    page.resize(500, 400);
    page.show();
    ASSERT_TRUE(waitFor([&] { return page.scrollView()->width() == 362; }));
    EXPECT_DOUBLE_EQ(page.scrollViewWidthConstraint(), 362);
    EXPECT_DOUBLE_EQ(page.scrollViewHeightConstraint(), 212);
    EXPECT_EQ(page.scrollView()->height(), 212);

    // A card whose picture is missing shows the unknown-topic picture, or none without it.
    EXPECT_TRUE(page.cards()[0]->cardViewImage()->pixmap().isNull());
    bundle.copyShippedResource(QStringLiteral("quick_start_unknown.png"));
    OLQuickStartGuideViewController fallback;
    EXPECT_FALSE(fallback.cards()[0]->cardViewImage()->pixmap().isNull());
}

TEST(QuickStartGuide, CardClickPlaysItsVideoAndBackShowsNewCards)
{
    TestBundle bundle;
    for (const QString &file : {QStringLiteral("QuickStartGuide.json"), QStringLiteral("quick_start_slide_show.ogv"),
                                QStringLiteral("quick_start_mobile.ogv"), QStringLiteral("quick_start_slide_show.png"),
                                QStringLiteral("quick_start_mobile.png")})
        bundle.copyShippedResource(file);
    OLQuickStartContainerController container;
    container.show();
    ASSERT_TRUE(waitFor([&] { return container.isVisible(); }));
    OLQuickStartGuideViewController *cards = container.quickStartGuideController();
    ASSERT_NE(cards, nullptr);
    ASSERT_EQ(cards->numberOfSections(), 1);
    ASSERT_EQ(cards->numberOfItemsInSection(0), 2);
    EXPECT_EQ(cards->cards()[0]->titleLabel()->text(), QStringLiteral("Polling in a slide show"));
    EXPECT_FALSE(cards->cards()[0]->cardViewImage()->pixmap().isNull());
    spinFor(50);
    renderWindow(&container, QStringLiteral("OLQuickStartContainerController"));

    // The video's own window is not put on screen: Qt Multimedia 6.4 keeps the backing store
    // of a shown video window that paints without a GPU, which the sanitizer run reports.
    container.hide();
    click(cards->cards()[1]->view());
    ASSERT_TRUE(waitFor([&] { return container.quickStartGuideVideoController() != nullptr; }));
    auto *video = qobject_cast<OLQuickStartGuideVideoController *>(container.quickStartGuideVideoController());
    ASSERT_TRUE(video);
    ASSERT_TRUE(video->quickStartGuideItem().has_value());
    EXPECT_EQ(video->quickStartGuideItem()->name, QStringLiteral("Phones and browsers"));
    ASSERT_NE(video->player(), nullptr);
    EXPECT_EQ(video->player()->source(), QUrl::fromLocalFile(bundle.resourcePath() + QStringLiteral("/quick_start_mobile.ogv")));
    // It plays once its media has loaded.
    EXPECT_TRUE(waitFor([&] { return video->player()->playbackState() == QMediaPlayer::PlayingState; }, 10000))
        << int(video->player()->mediaStatus());
    EXPECT_TRUE(video->isVisibleTo(&container));
    EXPECT_FALSE(cards->isVisibleTo(&container));
    // The video decodes: frames reach the player view.
    QVideoFrame frame;
    // Frames arrive on the decoder's thread; the context moves them to the main loop.
    const QMetaObject::Connection frames = QObject::connect(video->videoPlayerView()->videoSink(), &QVideoSink::videoFrameChanged,
                                                           video, [&](const QVideoFrame &f) { frame = f; });
    EXPECT_TRUE(waitFor([&] { return frame.isValid(); }, 10000))
        << int(video->player()->mediaStatus()) << " " << video->player()->errorString().toStdString();
    QObject::disconnect(frames);
    // The player view draws on a surface of its own; the render shows the last frame in its place.
    for (QWidget *child : container.findChildren<QWidget *>())
        child->ensurePolished();
    QImage shot = renderWindow(&container, QStringLiteral("OLQuickStartGuideVideoController"));
    if (frame.isValid()) {
        QPainter painter(&shot);
        const QRect view(video->videoPlayerView()->mapTo(&container, QPoint()), video->videoPlayerView()->size());
        const QImage picture = frame.toImage().scaled(view.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter.drawImage(view.center() - picture.rect().center(), picture);
        painter.end();
        shot.save(QStringLiteral(BV_TEST_OUTPUT_DIR "/windows/OLQuickStartGuideVideoController.png"));
    }

    video->backButton()->click();
    ASSERT_TRUE(waitFor([&] { return container.quickStartGuideController() != cards; }));
    EXPECT_NE(container.quickStartGuideController(), nullptr);
    EXPECT_TRUE(container.quickStartGuideController()->isVisibleTo(&container));
    EXPECT_EQ(video->player()->playbackState(), QMediaPlayer::StoppedState);

    // A topic whose video is missing opens an empty player; other segues do nothing.
    container.performSegue(QString::fromLatin1(OLQuickStartContainerController::kShowVideo),
                           QVariant::fromValue(OLQuickStartGuideItem{"A", "", "", "missing.ogv"}));
    ASSERT_NE(container.quickStartGuideVideoController(), nullptr);
    EXPECT_EQ(qobject_cast<OLQuickStartGuideVideoController *>(container.quickStartGuideVideoController())->player(), nullptr);
    renderWindow(&container, QStringLiteral("OLQuickStartGuideVideoController-noVideo"));
    container.performSegue(QStringLiteral("showSomethingElse"), QVariant());
    EXPECT_EQ(qobject_cast<OLQuickStartGuideVideoController *>(container.quickStartGuideVideoController())->player(), nullptr);
}

TEST(QuickStartGuide, CardIsDrawnWithItsBorderBandAndWhiteFace)
{
    QImage image(160, 210, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        OLCardView::draw(painter, QRectF(0, 0, 160, 210));
    }
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
    };
    EXPECT_TRUE(near(image.pixelColor(80, 20), OLColor::primary()));     // the band
    EXPECT_TRUE(near(image.pixelColor(80, 120), Qt::white));            // the face
    EXPECT_TRUE(near(image.pixelColor(2, 120), OLColor::secondary()));  // the border, 2 in
    EXPECT_TRUE(near(image.pixelColor(80, 208), OLColor::secondary()));
    EXPECT_EQ(image.pixelColor(0, 120).alpha(), 0);                     // outside the inset
    EXPECT_TRUE(near(image.pixelColor(80, 40), Qt::white));             // the band ends 35 down
    EXPECT_LT(image.pixelColor(1, 1).alpha(), 100);                     // rounded corner
}
