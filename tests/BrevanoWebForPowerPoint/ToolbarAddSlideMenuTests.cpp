// The toolbar's Add Slide menu against the PowerPoint stand-in: the slide each item has
// the add-in insert, the question filed for it, the task-pane refresh that follows, and
// the hot-spot item's image choice and check.

#include "PowerPointStandinSupport.h"
#include "WindowRender.h"

#include "Polling/OLPowerPointPollingSession.h"
#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "TaskPane/OLQuestionPushQueue.h"
#include "Toolbar/OLToolbarAddSlideMenuController.h"

#include "BVAlert/Alerts/OLAlertHandler.h"
#include "BVAlert/Alerts/OLAlertNotifications.h"
#include "BVAlert/Alerts/OLAlertWindow.h"
#include "BVAlert/Alerts/OLAlertWindowController.h"
#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotImage.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLImageValidator.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Extensions/OLString.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "platform/OLConfiguration.h"
#include "platform/OLNotificationCenter.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

namespace {

// The placeholder texts a new question and its answers are expected to start with, compared both
// in the macro parameters and in the question objects.
const QString kQuestionText = QStringLiteral("Enter question text here...");
const QString kAnswerText = QStringLiteral("Enter answer text here...");

// Keeps the log's order, so comparing the result with a list checks the sequence of macros as well
// as their names.
QStringList names(const QJsonArray &log)
{
    QStringList result;
    for (const QJsonValue &entry : log)
        result << entry[QStringLiteral("macro")].toString();
    return result;
}
// An entry without the field gives an empty list, here and in decoded(), so a size check or
// value() reports the mismatch instead of reading past the end.
QStringList parameters(const QJsonValue &entry) { return entry[QStringLiteral("parameters")].toVariant().toStringList(); }
QStringList decoded(const QJsonValue &entry) { return entry[QStringLiteral("decoded")].toVariant().toStringList(); }

// Answers the open panel as soon as it shows: picks the file, or cancels for "". The
// file is typed as its full path: a selection in the list needs the folder's listing,
// which comes in the background.
class PanelAnswer {
public:
    // The answer comes from a timer because triggering the menu item does not return until the
    // panel has closed. The ticks run in the panel's own event loop. The lambda keeps a reference
    // to the controller and a pointer to this object, so the controller must outlive it.
    PanelAnswer(OLToolbarAddSlideMenuController &controller, const QString &file, const QString &renderName = {})
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &controller, file, renderName] {
            QFileDialog *panel = controller.openPanel();
            // Ticks before the panel opens and after it closes end here, so the timer can run for
            // the object's whole life.
            if (!panel || !panel->isVisible())
                return;
            if (!m_shown && !renderName.isEmpty()) {
                // The render waits for the folder's files.
                const auto *view = panel->findChild<QAbstractItemView *>(QStringLiteral("treeView"));
                // The counter advances only while the list is empty. At 5 ms a tick, 399 ticks
                // return early, about two seconds, and the 400th renders the panel even if the
                // folder still shows no files.
                if (view && view->model()->rowCount(view->rootIndex()) == 0 && ++m_ticks < 400)
                    return;
                renderWindow(panel, renderName);
            }
            // Set before the answer is given, so a panel that stays open after accept() is
            // answered again on the next tick but not rendered again.
            m_shown = true;
            if (file.isEmpty()) {
                panel->reject();
                return;
            }
            // fileNameEdit, like treeView above, is the object name of a child of Qt's own dialog,
            // so this lookup depends on the panel not being a native one.
            auto *name = panel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(name);
            name->setText(file);
            // QFileDialog declares accept() protected. Calling it through QDialog, where it is
            // public, still reaches the override with its check of the typed name.
            static_cast<QDialog *>(panel)->accept(); // the timer tries again while the panel stays
        });
        m_timer.start();
    }
    bool shown() const { return m_shown; }

private:
    QTimer m_timer;
    bool m_shown = false;
    int m_ticks = 0;
};

class ToolbarAddSlideMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        OLLogger::setSharedLogger(m_logger);
        usePowerPointBundle();
        OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
        OLChartGenerator::sharedGenerator()->load(OLGlobalPaths::powerPoint2016ChartsDirectory());
        m_powerPoint = startPowerPoint();
        ASSERT_TRUE(m_powerPoint->isRunning()) << m_powerPoint->output().toStdString();
        m_control = StandinControl(*m_powerPoint);
        ASSERT_TRUE(m_listener.isListening());
        ASSERT_TRUE(OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, m_listener.tcpPort())));
        // Cleared last, so that nothing run during set-up counts in a test's log.
        ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        // Counts alerts through their notification, so a test can show that none appeared without
        // looking for a window.
        m_alertObserver = OLObserverGuard(OLNotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(kNotificationShowingModalAlert), [this](const OLNotification &) { ++m_alertsShown; }));
    }

    // The script log once the push queue has run dry (and a refresh it scheduled, too).
    QJsonArray logWhenSettled()
    {
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 20000));
        // An empty queue is not enough, because a refresh may still be waiting on its delay. The
        // delay is in seconds, so a delay of 1 would give 1000 + 300 = 1300 ms. Whatever is pushed
        // in that time is drained by the second wait.
        spinFor(int(OLToolbarAddSlideMenuController::kTaskPaneRefreshDelay * 1000) + 300);
        EXPECT_TRUE(waitFor([] { return OLQuestionPushQueue::sharedQueue()->pending() == 0; }, 20000));
        return scriptLog(m_control);
    }
    // The log up to the task pane's refresh, which must come last.
    QJsonArray logUntilRefresh()
    {
        QJsonArray log;
        // Reads the log again on each try. After 20 seconds without the closing macro the failure
        // is recorded but the last log read is still returned, so callers compare its names or
        // size.
        EXPECT_TRUE(waitFor(
            [&] {
                log = scriptLog(m_control);
                return !log.isEmpty() && log.last()[QStringLiteral("macro")] == QStringLiteral("SendSelectedSlides");
            },
            20000))
            << names(log).join(QLatin1Char(',')).toStdString();
        return log;
    }
    // Looks in the polling session's own list, whereas storedQuestion() reads what was saved with
    // the slide. Session guids are brought to the unhyphenated form the macros carry before
    // comparing. Null means no question matches.
    std::shared_ptr<OLQuestion> filed(const QString &wireGuid)
    {
        for (const auto &question : OLPowerPointPollingSession::sharedSession()->questions())
            if (OLString::unhyphenatedUUIDRepresentation(question->guid()) == wireGuid)
                return question;
        return nullptr;
    }
    std::shared_ptr<OLQuestion> storedQuestion(const QString &wireGuid)
    {
        for (const QJsonValue &slide : m_control.get(QStringLiteral("state"))[QStringLiteral("slides")].toArray())
            if (OLString::unhyphenatedUUIDRepresentation(slide[QStringLiteral("guid")].toString()) == wireGuid) {
                const auto list = OLXMLObject::fromXmlString<OLQuestionList>(slide[QStringLiteral("questionXml")].toString());
                // The slide's XML must hold a list of exactly one question. XML that does not
                // parse, or a list of another length, gives null just as an unknown guid does.
                return list && list->questions().size() == 1 ? list->questions()[0] : nullptr;
            }
        return nullptr;
    }
    // The hot-spot item picked with the file ("" cancels the panel).
    void addHotSpot(OLToolbarAddSlideMenuController &controller, const QString &file, const QString &renderName = {})
    {
        // Made before the trigger, which does not return while the panel is open. Its timer stops
        // when this method returns, so it cannot answer a later panel.
        PanelAnswer answer(controller, file, renderName);
        controller.menuItem(OLToolbarAddSlideMenuController::hotSpot)->trigger();
        EXPECT_TRUE(answer.shown());
        // The controller must have let go of the panel by now, or the next call could not tell a
        // new panel from the old one.
        EXPECT_FALSE(controller.openPanel());
    }

    std::shared_ptr<RecordingLogger> m_logger = std::make_shared<RecordingLogger>();
    AddInMessageListener m_listener;
    std::unique_ptr<StandinProcess> m_powerPoint;
    StandinControl m_control;
    OLObserverGuard m_alertObserver;
    int m_alertsShown = 0;
};

} // namespace

TEST_F(ToolbarAddSlideMenu, EachItemInsertsItsKindsSlideThenRefreshesTheTaskPane)
{
    // Sets the chart type that the AddChart parameter is checked against further down.
    OLSettingsController::sharedInstance()->softwareSettings()->setChartType(OLResultsChartType::pie);
    const qsizetype before = OLPowerPointPollingSession::sharedSession()->questions().size();
    OLToolbarAddSlideMenuController controller;
    struct Case {
        int tag;
        QString slideType;
        QStringList macros;
    };
    const Case cases[] = {
        {OLToolbarAddSlideMenuController::multipleChoice, QStringLiteral("MultiChoiceSlide"), {"AddSlide", "AddChart"}},
        {OLToolbarAddSlideMenuController::shortAnswer, QStringLiteral("ShortAnswerSlide"), {"AddSlide", "AddChart", "AddTables"}},
        {OLToolbarAddSlideMenuController::numericResponse, QStringLiteral("NumericSlide"), {"AddSlide", "AddChart", "AddTables"}},
        {OLToolbarAddSlideMenuController::wordCloud, QStringLiteral("WordCloudSlideV2"),
         {"AddSlide", "AddWordCloudImageToSlidesWithGUID"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slideType.toStdString());
        // Each item starts with an empty log, so log[0] is the slide insertion of this item and
        // not of the one before.
        ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        controller.menuItem(c.tag)->trigger();
        const QJsonArray log = logUntilRefresh();
        // The whole sequence is compared. For multiple choice it is AddSlide, AddChart,
        // SendCurrentSlideInfo, SendSelectedSlides, so a macro that is repeated, dropped or out of
        // order fails.
        EXPECT_EQ(names(log), (c.macros + QStringList{"SendCurrentSlideInfo", "SendSelectedSlides"}));
        for (const QJsonValue &entry : log)
            EXPECT_FALSE(entry.toObject().contains(QStringLiteral("error"))) << entry[QStringLiteral("error")].toString().toStdString();
        // The last entry but one is SendCurrentSlideInfo: with four entries, index 4 - 2 = 2.
        EXPECT_EQ(parameters(log[int(log.size()) - 2]), QStringList{"RefreshTaskPane"});

        const QStringList addSlide = decoded(log[0]);
        // Fatal, because the fixed indexes below need all six parameters.
        ASSERT_EQ(addSlide.size(), 6);
        EXPECT_EQ(addSlide[0], c.slideType);
        EXPECT_EQ(addSlide[2], kQuestionText);
        const QString guid = addSlide[1];
        // One guid ties three places together: the macro's parameter, the question in the session
        // and the XML saved with the slide.
        const auto question = filed(guid);
        ASSERT_TRUE(question) << "the session holds the slide's question";
        EXPECT_EQ(question->text(), kQuestionText);
        const auto stored = storedQuestion(guid);
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->slideType(), question->slideType());

        if (c.tag == OLToolbarAddSlideMenuController::multipleChoice) {
            // Four default answers, and the presenter's chart type drawn at once.
            EXPECT_EQ(addSlide[3], QStringList(4, kAnswerText).join(QLatin1Char('\n')));
            // value(3) gives an empty string when the list is too short, which fails the
            // comparison instead of reading out of range.
            EXPECT_EQ(parameters(log[1]).value(3), QStringLiteral("3"));
            const auto choice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(stored);
            ASSERT_TRUE(choice);
            EXPECT_EQ(choice->answerCount(), 4);
        } else {
            // The other kinds have no answers to list, yet the parameter keeps its place as an
            // empty string.
            EXPECT_EQ(addSlide[3], QString());
        }
        if (c.tag == OLToolbarAddSlideMenuController::numericResponse) {
            const auto numeric = std::dynamic_pointer_cast<OLNumericResponseQuestion>(stored);
            ASSERT_TRUE(numeric);
            EXPECT_EQ(numeric->numericScoringMethod(), OLNumericScoringMethod::value);
        }
        if (c.tag == OLToolbarAddSlideMenuController::wordCloud) {
            EXPECT_EQ(question->type(), OLQuestionType::wordCloud);
            const auto cloud = std::dynamic_pointer_cast<OLShortAnswerQuestion>(stored);
            ASSERT_TRUE(cloud);
            EXPECT_TRUE(cloud->wordCloud());
        }
    }
    // Exactly one question for each of the four items, so filing one twice would fail here.
    EXPECT_EQ(OLPowerPointPollingSession::sharedSession()->questions().size(), before + 4);

    // A tag past the table adds nothing.
    ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
    // Called directly, since no menu item exists for these tags. logWhenSettled() is the right
    // wait here: logUntilRefresh() would run to its time limit waiting for a refresh that must not
    // come.
    controller.addSlideMenuClicked(5);
    controller.addSlideMenuClicked(-1);
    EXPECT_TRUE(logWhenSettled().isEmpty());
    EXPECT_EQ(OLPowerPointPollingSession::sharedSession()->questions().size(), before + 4);
}

TEST_F(ToolbarAddSlideMenu, NewQuestionsCarryTheDefaultTextsAndChartType)
{
    const auto software = OLSettingsController::sharedInstance()->softwareSettings();
    // Two different settings are tried, so a chart type fixed in the code could not pass both
    // rounds.
    for (const OLResultsChartType chartType : {OLResultsChartType::vertical, OLResultsChartType::horizontal}) {
        software->setChartType(chartType);
        for (int tag = 0; tag <= 3; ++tag) {
            SCOPED_TRACE(tag);
            const auto question = OLToolbarAddSlideMenuController::newQuestion(tag);
            ASSERT_TRUE(question);
            EXPECT_EQ(question->text(), kQuestionText);
            // A word cloud too keeps the setting; only the slide's insertion makes it a bar chart.
            EXPECT_EQ(question->chartType(), chartType);
        }
    }
    const auto choice = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(OLToolbarAddSlideMenuController::newQuestion(0));
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->answerCount(), 4);
    // A set drops duplicates, so two answers sharing a guid would leave three entries instead of
    // four.
    QSet<QString> guids;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(choice->answer(i)->text(), kAnswerText);
        EXPECT_FALSE(choice->answer(i)->correct());
        guids.insert(choice->answer(i)->guid());
    }
    EXPECT_EQ(guids.size(), 4);
    const auto cloud = std::dynamic_pointer_cast<OLShortAnswerQuestion>(OLToolbarAddSlideMenuController::newQuestion(3));
    ASSERT_TRUE(cloud);
    EXPECT_TRUE(cloud->wordCloud());
    // Tag 4 is the hot-spot item, whose question is not made by newQuestion(). It gives null, as
    // the unknown tag 9 does.
    EXPECT_FALSE(OLToolbarAddSlideMenuController::newQuestion(4));
    EXPECT_FALSE(OLToolbarAddSlideMenuController::newQuestion(9));
}

TEST_F(ToolbarAddSlideMenu, HotSpotSlidesGetTheConvertedImageAndTheQuestionNamesTheChosenFile)
{
    OLToolbarAddSlideMenuController controller;
    // The folder the converted copies are expected in, checked against the path that the slide
    // insertion receives.
    const QString importFolder =
        QDir(OLGlobalPaths::powerPoint2016HotSpotImportImagesDirectory()).filePath(OLImageValidator::kUpdatedImageFolderName);
    struct Case {
        const char *what;
        QString file;
        QSize picture; // on the slide
    };
    // In the presenter's pictures folder, where the panel opens.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder need not exist yet, and the images below are written straight into it.
    ASSERT_TRUE(QDir().mkpath(pictures));
    // The capital extension also checks that the panel and the image check accept PNG in either
    // case.
    const QString large = pictures + QStringLiteral("/campus-map.PNG");
    ASSERT_TRUE(writePng(large, 2560, 1600));
    const QString small = pictures + QStringLiteral("/small.bmp");
    QImage bitmap(200, 100, QImage::Format_RGB32);
    bitmap.fill(Qt::darkGreen);
    ASSERT_TRUE(bitmap.save(small, "BMP"));
    const Case cases[] = {
        {"larger than 1280 by 720", large, QSize(1152, 720)},
        {"a small bitmap", small, QSize(200, 100)},
    };
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(m_control.send("POST", QStringLiteral("log/clear")).ok());
        // Only the first round passes a render name, so the panel is rendered once.
        addHotSpot(controller, c.file, first ? QStringLiteral("OLToolbarAddSlideMenuController-openPanel") : QString());
        first = false;
        const QJsonArray log = logUntilRefresh();
        // A hot-spot slide comes from a single macro, with no AddChart or AddTables after it.
        // Fatal, because the entries are indexed below.
        ASSERT_EQ(names(log), (QStringList{"AddHotSpotSlide", "SendCurrentSlideInfo", "SendSelectedSlides"}));
        EXPECT_FALSE(log[0].toObject().contains(QStringLiteral("error")));

        // The slide takes the converted JPEG copy, never the presenter's own file.
        const QStringList p = decoded(log[0]);
        ASSERT_EQ(p.size(), 6);
        EXPECT_EQ(p[0], QStringLiteral("HotSpot"));
        EXPECT_EQ(p[2], kQuestionText);
        const QString onSlide = p[5];
        EXPECT_EQ(QFileInfo(onSlide).absolutePath(), QDir(importFolder).absolutePath());
        EXPECT_TRUE(onSlide.endsWith(QStringLiteral(".jpg")));
        const QJsonValue picture = log[0][QStringLiteral("picture")];
        EXPECT_EQ(QSize(picture[QStringLiteral("width")].toInt(), picture[QStringLiteral("height")].toInt()), c.picture);
        // The name and the contents are checked apart: the suffix above, and here the format the
        // reader finds in the file.
        EXPECT_EQ(QImageReader(onSlide).format(), QByteArray("jpeg"));
        EXPECT_LE(QFileInfo(onSlide).size(), OLImageValidator::kMaxJpegBytes);

        // The question names the file the presenter chose, not the copy.
        const auto question = std::dynamic_pointer_cast<OLHotSpotQuestion>(filed(p[1]));
        ASSERT_TRUE(question);
        EXPECT_EQ(question->image()->path(), QFileInfo(c.file).fileName());
        EXPECT_EQ(question->chartType(), OLResultsChartType::vertical);
        EXPECT_EQ(question->text(), kQuestionText);
        const auto stored = std::dynamic_pointer_cast<OLHotSpotQuestion>(storedQuestion(p[1]));
        ASSERT_TRUE(stored);
        // The chosen name must also survive the trip through the slide's XML, not just stand in
        // the session's question.
        EXPECT_EQ(stored->image()->path(), QFileInfo(c.file).fileName());
    }
    EXPECT_EQ(m_alertsShown, 0);
}

TEST_F(ToolbarAddSlideMenu, AnImageTooLargeShowsTheAlertAndAddsNothing)
{
    // A scan of 100 megapixels: refused from its header, before a pixel is decoded.
    const QString file = testRoot() + QStringLiteral("/scan.png");
    QFile scan(file);
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    // Writes a header that claims 10000 by 10000, which is 100 million pixels, without the file
    // holding that many.
    scan.write(pngClaiming(10000, 10000));
    scan.close();

    QStringList shown;
    QTimer closer;
    closer.setInterval(5);
    // Closes the alert from a timer, started before the item is triggered, so it is answered even
    // if it appears while addHotSpot() is still running.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        const auto alert = OLAlertHandler::currentController();
        if (!alert || !alert->window() || !alert->window()->isVisible())
            return;
        if (shown.isEmpty())
            renderWindow(alert->window(), QStringLiteral("OLToolbarAddSlideMenuController-imageTooLarge"));
        // Title and message are read before the click, which may close the window. Both go into
        // one string, so a single comparison covers them.
        shown << alert->window()->windowTitle() + QLatin1Char('|') + alert->messageLabel()->text();
        alert->button1()->click();
    });
    closer.start();

    const qsizetype before = OLPowerPointPollingSession::sharedSession()->questions().size();
    OLToolbarAddSlideMenuController controller;
    addHotSpot(controller, file);
    // The alert may come after the panel has closed, so its text is waited for. The macro log and
    // the logger's texts are printed if it never shows.
    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 20000))
        << names(scriptLog(m_control)).join(QLatin1Char(',')).toStdString() << m_logger->leveledTexts().join(QLatin1Char('\n')).toStdString();
    // The list must hold exactly one entry, so an alert already shown twice by now fails too.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Brevano|The image selected is too large. Image sizes must be 1mb or less.")});
    EXPECT_TRUE(logWhenSettled().isEmpty());
    EXPECT_EQ(OLPowerPointPollingSession::sharedSession()->questions().size(), before);
}

TEST_F(ToolbarAddSlideMenu, UnusableImageChoicesAddNothingAndSayNothing)
{
    const QString garbage = testRoot() + QStringLiteral("/photo.png");
    QFile text(garbage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("this is not a picture\n");
    text.close();
    // A PNG cut off after its header: the size reads, the pixels do not.
    const QString whole = testRoot() + QStringLiteral("/whole.png");
    ASSERT_TRUE(writePng(whole, 300, 200));
    QFile source(whole);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    // A PNG opens with an 8-byte signature and a 25-byte header chunk, 33 bytes in all. Forty
    // bytes keep the header whole and leave 7 of the next chunk, too few for any pixel data.
    const QByteArray head = source.read(40);
    const QString truncated = testRoot() + QStringLiteral("/truncated.png");
    QFile cut(truncated);
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(head);
    cut.close();
    // A real picture under a name the panel does not offer.
    const QString wrongType = testRoot() + QStringLiteral("/picture.txt");
    // QFile::copy fails if the target exists, so a file left by an earlier run is removed first.
    QFile::remove(wrongType);
    ASSERT_TRUE(QFile::copy(whole, wrongType));

    const qsizetype before = OLPowerPointPollingSession::sharedSession()->questions().size();
    OLToolbarAddSlideMenuController controller;
    // The empty string at the end cancels the panel, which must leave as little behind as an
    // unusable file.
    for (const QString &file : {garbage, truncated, wrongType, QString()}) {
        SCOPED_TRACE(file.toStdString());
        addHotSpot(controller, file);
        // Waits out the refresh delay as well, so a late macro from one choice is caught in its
        // own round.
        EXPECT_TRUE(logWhenSettled().isEmpty());
    }
    EXPECT_EQ(OLPowerPointPollingSession::sharedSession()->questions().size(), before);
    EXPECT_EQ(m_alertsShown, 0);
    // The presenter sees no alert, but the logger must hold this message from at least one of the
    // choices.
    EXPECT_TRUE(m_logger->find(QStringLiteral("Hot-spot image could not be read or converted")));
}

TEST_F(ToolbarAddSlideMenu, RendersTheMenuWithItsFiveItems)
{
    OLToolbarAddSlideMenuController controller;
    QMenu *menu = controller.menu();
    QStringList titles;
    // The tags are the items' positions from 0 to 4, so the titles are collected in tag order and
    // the comparison ties each tag to its text.
    for (int tag = 0; tag <= 4; ++tag) {
        ASSERT_TRUE(controller.menuItem(tag));
        titles << controller.menuItem(tag)->text();
    }
    EXPECT_EQ(titles, (QStringList{"Multiple Choice", "Short Answer", "Numeric Response", "Word Cloud", "Hot Spot..."}));
    // The first tag past the end gives null instead of an item.
    EXPECT_FALSE(controller.menuItem(5));
    menu->popup(QPoint(40, 40));
    // popup() returns at once, unlike exec(), so the menu has to be waited for before it is
    // rendered.
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    renderWindow(menu, QStringLiteral("OLToolbarAddSlideMenuController"));
    menu->hide();
}
