/*
 * Drives the session's info slide path from screen capture to an opened slide, checking the order
 * of service calls, the slide's HTML and the cases in which nothing opens. The fixture sets a
 * region whose API address lies on files.example, because the address of an upload is accepted or
 * refused against that region. openInfoSlide() turns the asynchronous open into a bool, after
 * which the tests read what the fake service recorded. The last test bypasses slides and calls the
 * static screenshot function with a replaced generator to look at scaling and encoding.
 */
#include "PollingTestSupport.h"

#include "BVDataObjects/Other/OLScreenshotGenerator.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"

#include <QBuffer>

// Ignores the screen it is given, so a test can pass a null QScreen and needs no display. An empty
// image plays a screen that yields no picture.
class FixedScreenshotGenerator : public OLScreenshotGenerator {
public:
    std::optional<QImage> image;
    std::optional<QImage> screenshot(QScreen *) override { return image; }
};

class InfoSlideTest : public PollingFixture {
protected:
    // The fake content server answers with addresses on the region's API host.
    void SetUp() override
    {
        PollingFixture::SetUp();
        auto region = std::make_shared<OLRegion>();
        region->setRegionId(QStringLiteral("test"));
        region->setDisplayName(QStringLiteral("Test"));
        region->setUrls({OLRegionURL(OLRegionURLType::globalOsterlinApi, QStringLiteral("https://files.example/api/"))});
        OLServerURLs::setCurrentRegion(region);
    }
    void TearDown() override
    {
        // The current region is process-wide, so leaving it set would carry it into later tests.
        OLServerURLs::setCurrentRegion(nullptr);
        PollingFixture::TearDown();
    }
    bool openInfoSlide()
    {
        Outcome<bool> ok;
        // The screenshot is encoded on another thread, so the answer can arrive after this call
        // has returned and has to be waited for.
        session->openInfoSlidePolling(QRect(0, 0, 64, 48),
                                      [ok](bool success, const std::optional<OLError> &) { ok.set(success); });
        EXPECT_TRUE(ok.wait(3000));
        return ok.get();
    }
};

TEST_F(InfoSlideTest, ConnectedSlideShowsTheUploadedScreenshot)
{
    // The quote in the file name would end the src attribute early if it reached the HTML as it
    // is. The slide's HTML must carry it as %22, while files() keeps the address exactly as the
    // upload returned it.
    service->uploadUrl = "https://files.example/a\"b.jpg";
    ASSERT_TRUE(openInfoSlide());
    EXPECT_EQ(log->events(), (QStringList{"service.capture", "service.uploadImage", "service.openInfoSlide"}));
    std::lock_guard lock(service->mutex);
    ASSERT_EQ(service->openedSlides.size(), 1u);
    const auto &slide = service->openedSlides.front();
    EXPECT_EQ(slide->html(), "<p><img src=\"https://files.example/a%22b.jpg\"/></p>");
    EXPECT_EQ(slide->files(), QStringList{service->uploadUrl});
    ASSERT_EQ(service->uploadedNames.size(), 1u);
    // Encoded where every poll's pictures are, not on one of the pool's many threads.
    EXPECT_EQ(service->uploadedFromDrawingThread, std::vector<bool>{true});
    EXPECT_EQ(service->uploadedNames.front(), "screenshot.jpg");
    EXPECT_EQ(service->uploadedTypes.front(), "image/jpeg");
    // A slide is not a poll: polling() stays false although the service has something open.
    EXPECT_FALSE(session->polling());
}

// What goes into participants' HTML must be one of the hosted services' own addresses.
TEST_F(InfoSlideTest, AnUploadAnsweredWithAForeignAddressOpensNothing)
{
    // The first address has a foreign host, the second the right host but http instead of https,
    // and the last two use schemes that do not lead to a web host at all.
    for (const QString &address : {QStringLiteral("https://evil.example/x.jpg"), QStringLiteral("http://files.example/x.jpg"),
                                   QStringLiteral("javascript:alert(1)"), QStringLiteral("file:///etc/passwd")}) {
        SCOPED_TRACE(address.toStdString());
        log->clear();
        service->uploadUrl = address;
        EXPECT_FALSE(openInfoSlide());
        // The address is known only once the upload has answered, so the upload itself still
        // happens and the refusal comes before the slide is opened.
        EXPECT_EQ(log->count("service.uploadImage"), 1);
        EXPECT_EQ(log->count("service.openInfoSlide"), 0);
    }
    // The logged address stops after the host; the path /x.jpg is left out.
    EXPECT_TRUE(logger->texts().contains(
        "OLPollingSession: Refused an address outside the hosted services: https://evil.example"));
}

TEST_F(InfoSlideTest, WithoutSessionNothingIsCapturedOrUploaded)
{
    service->connected = false;
    EXPECT_FALSE(openInfoSlide());
    // Even service.capture is absent, so the connection is checked before the screen is read.
    EXPECT_TRUE(log->events().isEmpty());
}

TEST_F(InfoSlideTest, OpenSlideIsClosedBeforeTheNextSlideOrQuestion)
{
    service->async = true;
    ASSERT_TRUE(openInfoSlide());
    ASSERT_TRUE(openInfoSlide());
    // The close belongs to the second call and is requested before the new capture, not merely
    // before the new slide.
    EXPECT_EQ(log->events(),
              (QStringList{"service.capture", "service.uploadImage", "service.openInfoSlide", "service.closePolling",
                           "service.capture", "service.uploadImage", "service.openInfoSlide"}));
    log->clear();
    session->addQuestion(makeChoiceQuestion("g", 4));
    ASSERT_TRUE(open("g"));
    // The slide's close reaches the service but brings no posted.closed, since that notification
    // belongs to polls.
    EXPECT_EQ(log->events(), (QStringList{"service.closePolling", "service.openPolling", "hook.openSuccess", "posted.opened"}));
    session->closePolling();
    // With async set the close finishes later on another thread. The poll has to be over before
    // the service is switched back to immediate answers.
    ASSERT_TRUE(waitFor([&] { return !session->polling(); }));

    // Without a session the flag is only forgotten.
    service->async = false;
    ASSERT_TRUE(openInfoSlide());
    service->connected = false;
    session->setAllowSimulated(true);
    log->clear();
    ASSERT_TRUE(open("g"));
    // The missing service.closePolling is the point here: the slide was open, but with the
    // connection gone there is nobody to tell, and the simulated poll opens straight away.
    EXPECT_EQ(log->events(), (QStringList{"hook.openSuccess", "posted.opened"}));
}

TEST_F(InfoSlideTest, CaptureOrUploadFailureOpensNothing)
{
    struct Case {
        const char *name;
        bool captureFails;
        bool uploadFails;
        QString logged;
    };
    // The upload case's log line ends after "downloadUrl: " because the fake service returns an
    // empty address together with an error.
    const Case cases[] = {
        {"capture", true, false, "OLPollingSession: Error generating screenshot from bounds"},
        {"upload", false, true, "OLPollingSession: Error uploading image (refused), downloadUrl: "},
    };
    for (const Case &c : cases) {
        log->clear();
        // Both the capture and the upload error are set in each round, so the picture removed for
        // the first case is back for the second.
        if (c.captureFails)
            service->capture.reset();
        else
            service->capture = QImage(64, 48, QImage::Format_RGB32);
        service->uploadError = c.uploadFails ? std::optional<OLError>(OLError("Test", 1, "refused")) : std::nullopt;
        EXPECT_FALSE(openInfoSlide()) << c.name;
        EXPECT_EQ(log->count("service.openInfoSlide"), 0) << c.name;
        EXPECT_EQ(log->count("service.uploadImage"), c.captureFails ? 0 : 1) << c.name;
        const QStringList lines = logger->texts();
        EXPECT_TRUE(lines.contains(c.logged)) << c.name;
        EXPECT_TRUE(lines.contains("OLPollingSession: Unable to generate screenshot for info slide")) << c.name;
    }
}

TEST_F(InfoSlideTest, LargeScreenIsScaledToFitAndUploadedAsJpeg)
{
    auto generator = std::make_shared<FixedScreenshotGenerator>();
    QImage big(2880, 1800, QImage::Format_RGB32);
    big.fill(QColor(30, 90, 160));
    generator->image = big;
    // The shared generator is process-wide and is put back as soon as both calls have been made.
    auto previous = OLScreenshotGenerator::sharedGenerator();
    OLScreenshotGenerator::setSharedGenerator(generator);

    Outcome<std::optional<QString>> url;
    OLPollingSession::generateAndUploadScreenshot(static_cast<QScreen *>(nullptr),
                                                  [url](const std::optional<QString> &u) { url.set(u); });
    // A screen that gives nothing.
    generator->image.reset();
    Outcome<std::optional<QString>> failed;
    OLPollingSession::generateAndUploadScreenshot(static_cast<QScreen *>(nullptr),
                                                  [failed](const std::optional<QString> &u) { failed.set(u); });
    OLScreenshotGenerator::setSharedGenerator(previous);

    // The encoding runs off the main thread; each completes once.
    ASSERT_TRUE(url.wait(10000));
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_FALSE(url.onMainThread.load());
    // Leaves time for a surplus completion to arrive before the calls are counted.
    spinFor(50);
    EXPECT_EQ(url.calls.load(), 1);
    EXPECT_EQ(failed.calls.load(), 1);
    EXPECT_FALSE(failed.get());
    EXPECT_EQ(url.get(), service->uploadUrl);
    std::lock_guard lock(service->mutex);
    // One entry for two calls: the screen that gave nothing led to no upload.
    ASSERT_EQ(service->uploadedData.size(), 1u);
    EXPECT_EQ(service->uploadedFromDrawingThread, std::vector<bool>{true});
    EXPECT_EQ(service->uploadedNames.front(), "screenshot.jpg");
    EXPECT_EQ(service->uploadedTypes.front(), "image/jpeg");
    QImage uploaded;
    ASSERT_TRUE(uploaded.loadFromData(service->uploadedData.front(), "JPEG"));
    // Both sides shrink by the same factor, 0.4: 2880 becomes 1152 and 1800 becomes 720, so the
    // 16:10 shape is kept.
    EXPECT_EQ(uploaded.size(), QSize(1152, 720));
    EXPECT_TRUE(logger->texts().contains("OLPollingSession: Error generating screenshot"));
}
