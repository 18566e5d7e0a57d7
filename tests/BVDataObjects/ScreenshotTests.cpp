/*
 * Checks screen capture, the feedback mail link, PNG saving and tinting, image placement, the
 * swapping of child widgets and the mouse test, using the running application's screen and real
 * widgets. Two tests replace something shared by the whole process, the URL opener and the logger;
 * each puts the previous one back right after the calls under test and before its first assertion,
 * so a failed check cannot leave the replacement in place for later tests.
 */
#include "BVDataObjects/Extensions/OLImage.h"
#include "BVDataObjects/Extensions/OLImageView.h"
#include "BVDataObjects/Extensions/OLView.h"
#include "BVDataObjects/Extensions/OLViewController.h"
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Other/OLFeedbackController.h"
#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVDataObjects/Utilities/OLModuleConstants.h"
#include "platform/OLQueue.h"
#include "platform/OLWorkspace.h"

#include "support/Outcome.h"
#include "support/RecordingLogger.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QWidget>

#include <mutex>
#include <thread>

namespace {

TEST(OLScreenshotGenerator, CapturesAnAttachedScreenAtItsPixelSize)
{
    auto generator = OLScreenshotGenerator::sharedGenerator();
    ASSERT_TRUE(generator);
    EXPECT_FALSE(generator->screenshot(nullptr).has_value());

    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // Geometry is in logical pixels and the capture in device pixels: a 1920 by 1080 screen at
    // ratio 2 gives 3840 by 2160.
    const QSize pixels = screen->geometry().size() * screen->devicePixelRatio();
    auto image = generator->screenshot(screen);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), pixels);

    // From a worker the capture still happens on the main thread.
    Outcome<std::optional<QImage>> fromWorker;
    // The closure holds its own copy of fromWorker while the test waits on the outer one, so
    // copies of an Outcome have to share their state.
    OLQueue::global()->async([fromWorker, generator, screen] { fromWorker.set(generator->screenshot(screen)); });
    ASSERT_TRUE(fromWorker.wait());
    ASSERT_TRUE(fromWorker.get().has_value());
    EXPECT_EQ(fromWorker.get()->size(), pixels);
}

TEST(OLFeedbackController, OpensOneMailLinkWithTheSubjectEncoded)
{
    std::mutex mutex;
    QList<QUrl> opened;
    auto previous = OLWorkspace::setUrlOpener([&](const QUrl &url) {
        std::lock_guard lock(mutex);
        opened.append(url);
        return true;
    });
    OLFeedbackController::openFeedbackEmail(QStringLiteral("Brevano 1.0 & more = feedback?#"));
    OLWorkspace::setUrlOpener(previous);

    ASSERT_EQ(opened.size(), 1);
    const QUrl url = opened.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), kOsterlinFeedbackEmail);
    // Spaces, &, =, ? and # in the subject must be percent-encoded. A raw & would start a second
    // query item and a raw # would end the query, cutting the subject short; the parsed-back query
    // below checks for a single whole item.
    EXPECT_EQ(url.toEncoded(),
              "mailto:" + kOsterlinFeedbackEmail.toUtf8() + "?subject=Brevano%201.0%20%26%20more%20%3D%20feedback%3F%23");
    const QUrlQuery query(url);
    ASSERT_EQ(query.queryItems().size(), 1);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Brevano 1.0 & more = feedback?#"));
}

TEST(OLImage, SavesPngFilesAndLogsEachFailure)
{
    QTemporaryDir dir(testRoot() + QStringLiteral("/img-XXXXXX"));
    auto logger = std::make_shared<RecordingLogger>();
    auto previous = OLLogger::sharedLogger();
    OLLogger::setSharedLogger(logger);

    QImage image(40, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    const QString good = dir.filePath(QStringLiteral("good.png"));
    const QString nullImage = dir.filePath(QStringLiteral("null.png"));
    const QString noFolder = dir.filePath(QStringLiteral("missing/bad.png"));
    // The three saves take three paths in turn: success, which logs nothing, an image with nothing
    // to write, and a folder that does not exist. The log is compared as a whole, so the order of
    // the calls matters.
    OLImage::saveAsPNG(image, good);
    OLImage::saveAsPNG(QImage(), nullImage);
    OLImage::saveAsPNG(image, noFolder);
    OLLogger::setSharedLogger(previous);

    EXPECT_EQ(QImage(good).size(), image.size());
    EXPECT_FALSE(QFile::exists(nullImage));
    EXPECT_FALSE(QFile::exists(noFolder));
    EXPECT_EQ(logger->leveledTexts(), (QStringList{QStringLiteral("error NSImage: Error creating image for ") + nullImage,
                                                   QStringLiteral("error NSImage: Error creating destination for ") + noFolder}));

    auto png = OLImage::pngData(image);
    ASSERT_TRUE(png.has_value());
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*png).pixel(3, 3), image.pixel(3, 3));
    EXPECT_FALSE(OLImage::pngData(QImage()).has_value());
}

TEST(OLImage, TintPaintsOnlyWhereTheImageHasCoverage)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixelColor(0, 0, QColor(0, 0, 0, 0));
    image.setPixelColor(1, 0, QColor(10, 200, 30, 255));
    image.setPixelColor(2, 0, QColor(255, 255, 255, 255));
    image.setPixelColor(3, 0, QColor(0, 0, 255, 128));
    const QImage original = image;
    const QImage tinted = OLImage::tint(image, QColor(255, 0, 0)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image, original) << "the receiver is not changed";
    EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(tinted.pixelColor(1, 0), QColor(255, 0, 0));
    EXPECT_EQ(tinted.pixelColor(2, 0), QColor(255, 0, 0));
    // The tolerance leaves room for premultiplied storage, which rounds in 8 bits and can shift
    // the alpha or red of a half-covered pixel slightly.
    EXPECT_NEAR(tinted.pixelColor(3, 0).alpha(), 128, 1);
    EXPECT_NEAR(tinted.pixelColor(3, 0).red(), 255, 2);
    EXPECT_TRUE(OLImage::tint(QImage(), Qt::red).isNull());
}

TEST(OLImageView, ImageRectFitsCentresAndNeverScalesUp)
{
    // The scale is the smaller of the two ratios and at most 1. For 800 by 400 in 400 by 300 the
    // ratios are 0.5 and 0.75, so the image becomes 400 by 200 and sits (300 - 200) / 2 = 50 from
    // the top. For 100 by 50 they are 4 and 6, so it keeps its size.
    struct Case {
        QSize bounds, image;
        QRect expected;
    } cases[] = {
        {{400, 300}, {800, 400}, {0, 50, 400, 200}},
        {{400, 300}, {100, 50}, {150, 125, 100, 50}},
        {{400, 300}, {400, 100}, {0, 100, 400, 100}}, // exactly as wide: scale 1
        {{400, 300}, {200, 600}, {150, 0, 100, 300}}, // too high only: the smaller ratio
        {{400, 300}, {0, 0}, {0, 0, 0, 0}}, // no image
        {{0, 0}, {10, 10}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLImageView::imageRect(c.bounds, c.image), c.expected) << c.image.width() << "x" << c.image.height();

    QLabel label;
    label.resize(400, 300);
    EXPECT_EQ(OLImageView::imageRect(&label), QRect(0, 0, 0, 0));
    QPixmap pixmap(800, 400);
    pixmap.fill(Qt::blue);
    label.setPixmap(pixmap);
    EXPECT_EQ(OLImageView::imageRect(&label), QRect(0, 50, 400, 200));
}

TEST(OLViewController, DisplayingReplacesOnlyTheFirstChild)
{
    QWidget controller;
    // Declared after controller so that it is destroyed first: a stack widget must leave its
    // parent before the parent's destructor deletes its remaining children.
    QWidget container(&controller);
    container.resize(120, 80);
    auto *first = new QWidget(&controller);
    auto *second = new QWidget(&controller);
    OLViewController::addChildViewController(&controller, first);
    OLViewController::addChildViewController(&controller, second);

    auto *shown = new QWidget;
    OLViewController::displayViewController(&controller, nullptr, &container);
    EXPECT_EQ(OLViewController::childViewControllers(&controller), (QList<QWidget *>{first, second}));
    // The new child goes to the end of the list, not to the place of the one it replaces, so
    // second moves to the front.
    OLViewController::displayViewController(&controller, shown, &container);
    EXPECT_EQ(OLViewController::childViewControllers(&controller), (QList<QWidget *>{second, shown}));
    EXPECT_EQ(shown->parentWidget(), &container);
    EXPECT_NE(first->parentWidget(), &container);

    // The shown view is pinned to the container's edges.
    controller.show();
    container.resize(300, 200);
    // Layout work may wait for the event loop, so the geometry is polled instead of read at once.
    ASSERT_TRUE(waitFor([&] { return shown->geometry() == container.rect(); }));
}

TEST(OLView, MouseInBoundsCountsTheMinimumEdgesOnly)
{
    QWidget detached;
    EXPECT_FALSE(OLView::isMouseInBounds(&detached)); // in no window yet

    QWidget window;
    window.setGeometry(100, 100, 200, 100);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.windowHandle() && window.isVisible(); }));
    // The window is 200 by 100, so its last inside point is (199, 99); x = 200 or y = 100 is
    // already outside.
    struct Case {
        QPoint local;
        bool inside;
    } cases[] = {{{0, 0}, true}, {{199, 99}, true}, {{200, 50}, false}, {{50, 100}, false}, {{-1, 10}, false}};
    for (const auto &c : cases) {
        QCursor::setPos(window.mapToGlobal(c.local));
        EXPECT_EQ(OLView::isMouseInBounds(&window), c.inside) << c.local.x() << "," << c.local.y();
    }
    auto image = OLView::viewImage(&window);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), window.size() * window.devicePixelRatio());
}

} // namespace
