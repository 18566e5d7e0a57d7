// The real "Brevano web for PowerPoint" on an X server of the test's own, with a window
// manager, beside the PowerPoint stand-in: where its toolbar lands on one screen and on
// two monitors, and where PowerPoint's document window is sent.
#include "AddInProgramSupport.h"

#include "support/DisplaySession.h"

#include <QImage>
#include <QJsonDocument>

#if defined(BWA_PROGRAM) && defined(BV_POWERPOINT_STANDIN)

using namespace addinprogram;

namespace {

const QString kToolbar = QStringLiteral("mainWindow");

// A screen layout: the monitors, the first one primary (the "first screen").
struct Layout {
    const char *name;
    QList<QRect> monitors;
};
void PrintTo(const Layout &layout, std::ostream *out) { *out << layout.name; }

class AddInWindowsOnDisplay : public AddInProgram, public ::testing::WithParamInterface<Layout> {
protected:
    void SetUp() override
    {
        AddInProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Signed in from the stored cookie: no sign-in page over the screen.
        if (!rememberSignIn())
            GTEST_SKIP() << kNoStoredCookies;
        display.setMonitors(GetParam().monitors);
        ASSERT_TRUE(display.start()) << display.error().toStdString();
        useFreePowerPointSocketPort();
        usePowerPointStandin();
        m_powerPoint = std::make_unique<StandinProcess>(QStringLiteral(BV_POWERPOINT_STANDIN),
                                                        QStringList{QStringLiteral("--bundle"), QStringLiteral(BV_POWERPOINT_BUNDLE)});
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_powerPointControl = StandinControl(*m_powerPoint);
    }

    static quint32 winId(ProgramDriver &program, const QString &window)
    {
        return quint32(program.widget(byWindow(window)).value("winId").toInteger());
    }

    DisplaySession display;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_powerPointControl;
};

QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// The toolbar's frame sits in the top-left corner of the first screen's work area, and
// PowerPoint's document window gets bounds measured from that screen's top-left: left
// with the toolbar, top 20 below it, right 300 short of the work area's right edge, bottom
// at the work area's bottom (so top above bottom).
TEST_P(AddInWindowsOnDisplay, TheToolbarSitsTopLeftAndPowerPointsWindowGoesBelowIt)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    display.addTo(program.environment());
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(kToolbar), kWaitMs)) << program.diagnostics();
    const quint32 toolbar = winId(program, kToolbar);
    ASSERT_TRUE(waitFor([&] { return display.isViewable(toolbar); }, kWaitMs));

    // The work area of the first screen: openbox has no panels, so the whole monitor.
    const QRect first = GetParam().monitors.isEmpty() ? QRect(QPoint(0, 0), display.screenSize()) : GetParam().monitors.first();
    EXPECT_TRUE(waitFor([&] { return display.frameGeometry(toolbar).topLeft() == first.topLeft(); }, 10000))
        << "toolbar frame at " << describe(display.frameGeometry(toolbar)).toStdString() << ", first screen "
        << describe(first).toStdString() << program.diagnostics();

    // A layout made before the window manager placed the toolbar is made again once its
    // frame reaches the corner: the bounds PowerPoint ends with are measured from there.
    QJsonArray bounds;
    QJsonArray expected;
    QRect frame;
    EXPECT_TRUE(waitFor(
        [&] {
            bounds = m_powerPointControl.get(QStringLiteral("state")).value("documentWindowBounds").toArray();
            frame = display.frameGeometry(toolbar);
            expected = QJsonArray{frame.left() - first.left(), frame.bottom() + 1 - first.top() + 20, first.width() - 300,
                                  first.height()};
            return bounds == expected;
        },
        kWaitMs))
        << QJsonDocument(bounds).toJson(QJsonDocument::Compact).toStdString() << " for the toolbar at "
        << describe(frame).toStdString() << ", expected " << QJsonDocument(expected).toJson(QJsonDocument::Compact).toStdString();
    ASSERT_EQ(bounds.size(), 4);
    EXPECT_LT(bounds.at(1).toDouble(), bounds.at(3).toDouble());
    EXPECT_TRUE(display.save(QStringLiteral("Toolbar-TopLeft-") + QString::fromLatin1(GetParam().name)));
}

INSTANTIATE_TEST_SUITE_P(Screens, AddInWindowsOnDisplay,
                         ::testing::Values(Layout{"OneScreen", {}},
                                           // The primary monitor on the right: the first
                                           // screen's origin is not the desktop's.
                                           Layout{"TwoMonitors", {QRect(1280, 0, 1280, 720), QRect(0, 0, 1280, 720)}}),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

namespace {
class QuickStartVideoOnDisplay : public AddInWindowsOnDisplay {
protected:
    static QRect frameOf(ProgramDriver &program, const QJsonObject &selector)
    {
        const QJsonArray g = program.widget(selector).value("geometry").toArray();
        return g.size() == 4 ? QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt()) : QRect();
    }
};

// The share of a picture's pixels that are not near black.
double litShare(const QImage &picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            lit += qRed(p) + qGreen(p) + qBlue(p) > 60;
        }
    return rgb.isNull() ? 0 : double(lit) / double(qint64(rgb.width()) * rgb.height());
}
} // namespace

// A quick-start video shows its frames on the screen, every time it is opened: the area of
// the player, read from the screen, is lit and changes while it plays.
TEST_P(QuickStartVideoOnDisplay, AVideoShowsChangingFramesOnTheScreenEachTimeItIsOpened)
{
    ProgramDriver program(QStringLiteral(BWA_PROGRAM));
    display.addTo(program.environment());
    ASSERT_TRUE(program.start()) << program.diagnostics();
    ASSERT_TRUE(program.waitFor(byWindow(kToolbar), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(program.trigger(QStringLiteral("Quick Start Guide"), {{"name", "helpMenu"}, {"hidden", true}})) << program.diagnostics();
    const QString guide = QStringLiteral("quickStartContainerController");
    ASSERT_TRUE(program.waitFor(byWindow(guide), kWaitMs)) << program.diagnostics();
    ASSERT_TRUE(waitFor([&] { return display.isViewable(winId(program, guide)); }, kWaitMs));
    for (int play = 1; play <= 3; ++play) {
        SCOPED_TRACE(play);
        const QJsonObject card = byText(play % 2 ? QStringLiteral("Phones and browsers") : QStringLiteral("Polling in a slide show"), guide);
        ASSERT_TRUE(program.waitFor(card, kWaitMs)) << program.diagnostics();
        ASSERT_TRUE(waitFor([&] { return display.geometry(winId(program, guide)) == frameOf(program, byWindow(guide)); }, kWaitMs));
        ASSERT_TRUE(display.click(frameOf(program, card).center())) << display.error().toStdString();
        const QJsonObject view = byName(QStringLiteral("videoPlayerView"), guide);
        ASSERT_TRUE(program.waitFor(view, kWaitMs)) << program.diagnostics();
        const QRect area = frameOf(program, view);
        ASSERT_FALSE(area.isEmpty());
        // Frames on the screen: lit, and not the same picture all along.
        QImage first;
        bool changed = false;
        EXPECT_TRUE(waitFor(
            [&] {
                const QImage now = display.grab(area);
                if (litShare(now) < 0.05)
                    return false;
                if (first.isNull())
                    first = now;
                else
                    changed = closeShare(first, now, 8) < 0.98;
                return changed;
            },
            15000))
            << "lit " << litShare(display.grab(area)) << ", changed " << changed;
        EXPECT_TRUE(display.save(QStringLiteral("QuickStartVideo-Play%1").arg(play), area));
        ASSERT_TRUE(program.click(byName(QStringLiteral("backButton"), guide))) << program.diagnostics();
        ASSERT_TRUE(program.waitForGone(view, kWaitMs)) << program.diagnostics();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, QuickStartVideoOnDisplay, ::testing::Values(Layout{"OneScreen", {}}),
                         [](const ::testing::TestParamInfo<Layout> &info) { return std::string(info.param.name); });

#endif
