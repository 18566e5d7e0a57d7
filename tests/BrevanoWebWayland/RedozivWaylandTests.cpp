// The real "Brevano web for PowerPoint" natively on a headless Wayland desktop of the
// test's own, over the PowerPoint stand-in's full-screen slide show: the picture of an
// information slide that goes to the participants comes through the desktop portal and
// shows the slide, not the Redoziv.
#include "RedozivProgramFixture.h"
#include "WaylandTestSupport.h"

#include "platform/OLPreferences.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>

#include <iostream>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN) && defined(BV_POWERPOINT_SAMPLE_DECK)

using namespace addinprogram;
using namespace waylandtest;

namespace {

class RedozivOnWayland : public RedozivProgram {
protected:
    bool startDesktop(QString *error) override
    {
        const bool started = desktop.start();
        *error = desktop.error();
        return started;
    }
    void addDesktopTo(QProcessEnvironment &environment) const override { desktop.addTo(environment); }

    QJsonArray uploads() { return control("GET", QStringLiteral("uploads")).value("uploads").toArray(); }

    WaylandSession desktop;
};

} // namespace

// The information slide's picture shows PowerPoint's show, taken through the portal while
// the Redoziv was away; the Redoziv floats at its own size, and what the compositor does
// with it over the full-screen show is recorded.
TEST_F(RedozivOnWayland, TheInformationSlidesPictureShowsTheShowWithoutTheBar)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    ASSERT_NO_FATAL_FAILURE(startShow(program));
    const QSize barSize = frameOf(program, byWindow(kRedoziv)).size();
    ASSERT_TRUE(waitFor([&] { return placed(desktop, program.processId(), barSize).has_value(); }, kWaitMs));
    const WaylandWindow bar = *placed(desktop, program.processId(), barSize);
    EXPECT_TRUE(bar.floating);
    EXPECT_EQ(bar.rect.size(), barSize);
    std::cout << "Redoziv over the full-screen show: floating " << bar.floating << ", visible " << bar.visible << ", focused "
              << bar.focused << std::endl;
    EXPECT_TRUE(desktop.save(QStringLiteral("Redoziv-OverSlideShow")));

    // On to the question slide, its poll closed by the add-in, and back to the information
    // slide: its picture goes to the participants.
    m_powerPointControl.post(QStringLiteral("show/next"));
    const QJsonObject status = byName(QStringLiteral("pollingStatusLabel"), kRedoziv);
    ASSERT_TRUE(waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Open"); }, kWaitMs))
        << program.diagnostics();
    m_powerPointControl.post(QStringLiteral("send"), {{"id", 21}, {"payload", ""}});
    ASSERT_TRUE(
        waitFor([&] { return program.widget(status).value("text").toString() == QStringLiteral("Polling Closed"); }, kWaitMs));
    const int before = int(uploads().size());
    m_powerPointControl.post(QStringLiteral("show/previous"));
    QJsonArray received;
    ASSERT_TRUE(waitFor(
        [&] {
            received = uploads();
            return received.size() > before && received.last().toObject().value("uploaded").toBool();
        },
        kWaitMs));
    const QImage picture = QImage::fromData(QByteArray::fromBase64(received.last().toObject().value("dataBase64").toString().toLatin1()));
    ASSERT_FALSE(picture.isNull());
    picture.save(WaylandSession::outputPath(QStringLiteral("Redoziv-InformationSlidePicture")));
    // The show's own drawing of the slide at the picture's size: the picture is the slide,
    // where the Redoziv floats too.
    const QString show = QDir(testRoot()).filePath(QStringLiteral("show.png"));
    ASSERT_TRUE(m_powerPointControl.send("POST", QStringLiteral("show/picture"), QJsonDocument(QJsonObject{{"path", show}}).toJson()).ok());
    const QImage slide = QImage(show).scaled(picture.size());
    EXPECT_GT(closeShare(picture, slide, 40), 0.8);
    const double sx = double(picture.width()) / desktop.screenSize().width();
    const double sy = double(picture.height()) / desktop.screenSize().height();
    const QRect area(int(bar.rect.x() * sx), int(bar.rect.y() * sy), std::max(1, int(bar.rect.width() * sx)),
                     std::max(1, int(bar.rect.height() * sy)));
    EXPECT_GT(closeShare(picture.copy(area), slide.copy(area), 40), 0.8);
    // And the Redoziv is back.
    EXPECT_TRUE(waitFor([&] { return placed(desktop, program.processId(), barSize).has_value(); }, kWaitMs));
}

#endif
