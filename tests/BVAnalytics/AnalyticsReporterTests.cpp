/*
 * Checks how OLAnalyticsReporter turns events into records, uploads them at the end of a run,
 * stores a document whose upload fails and sends stored documents again at the next start. The
 * fixture gives each test a new reporter and a folder with a random name, so files from one test
 * cannot show up in another. Uploads go either to HeldAnalyticsService, which keeps them open
 * while a test looks at the waiting threads, or to AnalyticsStandin, which becomes the current
 * region and records the bodies it receives. Small helpers parse a document back into tables and
 * records for comparison.
 */
#include "AnalyticsTestSupport.h"

#include "BVAnalytics/Analytics/OLAnalyticsReporter.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"
#include "BVWebService/WebServices/Analytics/OLAnalyticsWebService.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLQueue.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <atomic>
#include <mutex>

namespace {
// Date, time and 32 upper-case hex digits, for example "2024-03-05 14-07-09
// 0123456789ABCDEF0123456789ABCDEF.olanalytics". The time is written with hyphens because Windows
// file names cannot contain colons. Both ends are anchored, so extra text before or after fails
// the match.
const QRegularExpression kStoredName(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d [0-9A-F]{32}\\.olanalytics$"));

// An upload client that keeps each completion until the test answers it.
class HeldAnalyticsService : public OLAnalyticsWebService {
public:
    // The address only feeds the base constructor; the createAnalytics() override below makes no
    // use of it.
    HeldAnalyticsService() : OLAnalyticsWebService(QStringLiteral("http://127.0.0.1:9/")) {}

    // Returns without calling the completion, so to the reporter the upload is still under way
    // until answer() is called. There is one slot for the completion: a second upload before
    // answer() would replace the first, whose caller would then get no reply. Tests must therefore
    // answer each upload before the next one starts.
    void createAnalytics(const QByteArray &jsonData, std::function<void(bool)> completion) override
    {
        std::lock_guard lock(m_mutex);
        m_bodies << jsonData;
        m_pending = std::move(completion);
    }
    // Returns a copy made under the lock, because the test thread polls this while an upload
    // arrives on a pool thread.
    QList<QByteArray> bodies() const
    {
        std::lock_guard lock(m_mutex);
        return m_bodies;
    }
    // Runs the completion on the global pool, not on the calling thread. That matters to the test
    // with 300 waiting events: the answer gets through only if the pool still has a thread for it.
    void answer(bool success)
    {
        std::function<void(bool)> completion;
        {
            std::lock_guard lock(m_mutex);
            // Leaves an empty function behind, so a second answer() without a new upload does
            // nothing and no completion runs twice.
            completion = std::exchange(m_pending, {});
        }
        if (completion)
            OLQueue::global()->async([completion, success] { completion(success); });
    }

private:
    // Mutable so that the const bodies() can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_bodies;
    std::function<void(bool)> m_pending;
};

// Text that does not parse, or is not an array, gives an empty list, and a table without a name
// gives an empty string. A broken document then fails the comparison in the test instead of
// crashing it.
QList<QString> tableNames(const QByteArray &document)
{
    QList<QString> names;
    const OLJsonValue parsed = parseJson(document);
    // The conditional yields a copy of the array, which the range-for keeps alive for the whole
    // loop.
    for (const auto &table : parsed.arrayValue() ? *parsed.arrayValue() : OLJsonArray())
        names << member(table, QStringLiteral("table_name")).stringValue().value_or(QString());
    return names;
}

// The records of one table of a document, as objects.
OLJsonArray tableRecords(const QByteArray &document, const QString &name)
{
    const OLJsonValue parsed = parseJson(document);
    for (const auto &table : parsed.arrayValue() ? *parsed.arrayValue() : OLJsonArray())
        if (member(table, QStringLiteral("table_name")) == OLJsonValue(name)) {
            // member() returns by value, so the result needs a name: arrayValue() refers into it
            // until the array has been copied out.
            const OLJsonValue records = member(table, QStringLiteral("records"));
            return records.arrayValue() ? *records.arrayValue() : OLJsonArray();
        }
    // A missing table gives the same empty list as a table without records, so a test that must
    // tell the two apart should check tableNames() as well.
    return {};
}

class AnalyticsReporter : public ::testing::Test {
protected:
    // May run more than once in a test: AFailedUploadIsStoredUnchanged calls it for each case to
    // get a new reporter, an unused folder and no current region.
    void SetUp() override
    {
        OLServerURLs::setCurrentRegion(nullptr);
        // Only the path is chosen here; the folder is not created. Until something is stored,
        // storedNames() lists a folder that does not exist and gives an empty list.
        m_folder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                       .filePath(QStringLiteral("Brevano web/Analytics-") + QUuid::createUuid().toString(QUuid::Id128));
        m_reporter = std::make_shared<OLAnalyticsReporter>();
        m_reporter->setPath(m_folder);
        // Both sources capture the fixture and read its members when called, so a test changes
        // what the reporter sees just by assigning m_defaultCourse or m_session.
        m_reporter->setDefaultCourseSource([this] { return m_defaultCourse; });
        m_reporter->setMobileSessionSource([this] { return m_session; });
    }
    void TearDown() override { OLServerURLs::setCurrentRegion(nullptr); }

    // Folders are listed too, so that a test notices when one has been removed. Sorting by name
    // lets the result be compared with a fixed list.
    QStringList storedNames() const
    {
        return QDir(m_folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The marker text tells a file that cannot be opened from one that is empty, which an empty
    // result would not.
    QByteArray stored(const QString &name) const
    {
        QFile file(QDir(m_folder).filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // A failed ASSERT only leaves this helper, not the test that called it. Callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE so that they stop as well.
    void store(const QString &name, const QByteArray &content) const
    {
        QDir().mkpath(m_folder);
        QFile file(QDir(m_folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Makes the stand-in the current region; the reporter's shared client follows it.
    // False when there is no stand-in.
    bool useStandin(AnalyticsStandin &standin)
    {
        if (!standin.isRunning())
            return false;
        OLServerURLs::setCurrentRegion(standin.region());
        return OLServerURLs::currentRegion() != nullptr;
    }
    // Events whose records are all closed, so that re-encoding gives the same text.
    void recordClosedRun()
    {
        // Leaves one sign-in, one polling session and one poll, each ended, next to the software
        // record. These are the four tables UploadsTheRunFromTheMainThread expects.
        OLMultipleChoiceQuestion question;
        question.setGuid(QStringLiteral("7c4c1a8e-1111-4e0f-9a55-000000000001"));
        m_reporter->userLoggedIn(QStringLiteral("instructor-1"), true);
        m_reporter->userLoggedOut();
        m_reporter->startPollingSession();
        m_reporter->startPolling(question);
        m_reporter->stopPolling(true, 40);
        m_reporter->endPollingSession();
    }

    QString m_folder;
    QString m_defaultCourse;
    std::optional<OLPXSession> m_session;
    std::shared_ptr<OLAnalyticsReporter> m_reporter;
};
} // namespace

// Takes one reporter through a long run on a single thread. Later blocks rely on what earlier ones
// leave behind, such as which session is current and which poll is the last, so new checks must
// not disturb that order.
TEST_F(AnalyticsReporter, EventsChangeTheRecordsTheyName)
{
    const auto container = m_reporter->currentAnalyticsContainer();
    const auto software = container->softwareRecord();

    // Nothing current yet: these change nothing and do not fail.
    m_reporter->logSlidePresented(OLSlideType::multipleChoice);
    m_reporter->logRepoll();
    m_reporter->stopPolling(true, 5);
    m_reporter->logCountdownModified();
    m_reporter->logPagingUsed(QStringLiteral("nothing"));
    m_reporter->userLoggedOut();
    EXPECT_EQ(tableNames(m_reporter->documentData()), QList<QString>{"software"});

    // Inserts are counted by the question's class.
    OLShortAnswerQuestion wordCloud;
    wordCloud.setWordCloud(true);
    m_reporter->logInsertedQuestion(OLMultipleChoiceQuestion());
    m_reporter->logInsertedQuestion(OLPriorityRankingQuestion());
    m_reporter->logInsertedQuestion(OLShortAnswerQuestion());
    m_reporter->logInsertedQuestion(wordCloud);
    m_reporter->logInsertedQuestion(OLNumericResponseQuestion());
    m_reporter->logInsertedQuestion(OLHotSpotQuestion());
    // Six questions were inserted, yet the four counters checked here add up to 2 + 1 + 1 + 1 = 5.
    // A question class without a counter of its own may share the multiple choice one or count in
    // none of these.
    EXPECT_EQ(software->multipleChoiceInserts(), 2);
    EXPECT_EQ(software->shortAnswerInserts(), 1);
    EXPECT_EQ(software->wordCloudInserts(), 1);
    EXPECT_EQ(software->numericResponseInserts(), 1);
    m_reporter->logPresentationOpened(true);
    m_reporter->logPresentationOpened(false);
    // The total takes both calls; the second counter takes only the call made with true.
    EXPECT_EQ(software->presentationsOpened(), 2);
    EXPECT_EQ(software->brevanoPresentationsOpened(), 1);

    // Sign-ins carry the run's identifier and the default-course setting.
    m_reporter->userLoggedIn(QStringLiteral("u1"), true);
    // Set between the two sign-ins on purpose: the flag is taken when a user signs in, so the
    // first record stays false and only the second becomes true.
    m_defaultCourse = QStringLiteral("course-7");
    m_reporter->userLoggedIn(QStringLiteral("u2"), false);
    ASSERT_EQ(container->loginRecords().size(), 2);
    EXPECT_FALSE(container->loginRecords()[0]->defaultCourseSet());
    EXPECT_TRUE(container->loginRecords()[1]->defaultCourseSet());
    EXPECT_EQ(container->loginRecords()[0]->softwareId(), software->softwareId());
    m_reporter->userLoggedOut();
    // Signing out closes the latest sign-in only. The first one stays open, because a second
    // sign-in does not end it.
    EXPECT_FALSE(container->loginRecords()[0]->endTime());
    EXPECT_TRUE(container->loginRecords()[1]->endTime());

    // A poll without a polling session has no session identifier.
    OLMultipleChoiceQuestion question;
    question.setGuid(QStringLiteral("q-1"));
    m_reporter->startPolling(question);
    // The key must be in the object with a null value. Leaving the key out would not do, since
    // value() returns a pointer that is read here.
    EXPECT_TRUE(container->polledSlides().last()->toJson().value("brevano_session_id")->isNull());

    // A second session start ends the first; the hosted session fills in its IDs.
    OLPXSession hosted;
    hosted.pollingSessionId = QStringLiteral("ps-1");
    m_session = hosted;
    m_reporter->startPollingSession();
    m_reporter->startPollingSession();
    ASSERT_EQ(container->pollingSessions().size(), 2);
    const auto first = container->pollingSessions()[0];
    const auto second = container->pollingSessions()[1];
    ASSERT_TRUE(first->endTime());
    // The end and the start are separate clock readings, so up to a second between them is
    // accepted.
    EXPECT_LE(qAbs(first->endTime()->msecsTo(second->startTime())), 1000);
    EXPECT_FALSE(second->endTime());
    EXPECT_EQ(second->pollingSessionId(), "ps-1");
    EXPECT_FALSE(second->courseId());
    hosted.course = OLServerCourse();
    hosted.course->courseId = QStringLiteral("c-9");
    // m_session holds a copy of hosted, so the course added above reaches the reporter only after
    // this new assignment.
    m_session = hosted;
    m_reporter->logMobileResponseInfoToCurrentSession();
    m_session.reset();
    m_reporter->logMobileResponseInfoToCurrentSession(); // keeps what is there
    EXPECT_EQ(second->courseId(), "c-9");
    m_reporter->logRedozivMinimized(true);
    m_reporter->logRepoll();
    m_reporter->logCustomQuestionInsert();
    EXPECT_TRUE(second->redozivMinimized());
    EXPECT_EQ(second->repollClicks(), 1);
    EXPECT_EQ(second->customQuestionInserts(), 1);

    // The expected numbers add up from row to row. The result slide gives 1, 1, 0; the unknown one
    // raises the slides to 2 and the unsupported count to 1; the short answer raises only the
    // slides, to 3.
    const struct {
        OLSlideType type;
        qint64 slides, results, unsupported;
    } slides[] = {
        {OLSlideType::multiChoiceResultSlide, 1, 1, 0}, {OLSlideType::unknown, 2, 1, 1}, {OLSlideType::shortAnswer, 3, 1, 1}};
    for (const auto &c : slides) {
        m_reporter->logSlidePresented(c.type);
        EXPECT_EQ(second->slideCount(), c.slides);
        EXPECT_EQ(second->resultSlidesShown(), c.results);
        EXPECT_EQ(second->unsupportedSlideCount(), c.unsupported);
    }

    // Polls: the session's identifier, paging and countdown counts, the last poll only.
    m_reporter->startPolling(question);
    const auto poll = container->polledSlides().last();
    EXPECT_EQ(poll->bvSessionId(), second->bvSessionId());
    EXPECT_TRUE(container->polledSlides().first()->pollingEndTime()); // ended by the next poll
    m_reporter->logCountdownModified();
    EXPECT_EQ(poll->countdownModified(), 0);
    m_reporter->stopPolling(true, 120);
    EXPECT_EQ(poll->chartGenerationTime(), 120);
    m_reporter->logPagingUsed(QStringLiteral("q-1"));
    m_reporter->logPagingUsed(QStringLiteral("other"));
    EXPECT_EQ(poll->pagingUsed(), 1);
    m_reporter->logChartGenerationTime(QStringLiteral("q-1"), 77);
    // The later time replaces the 120 given to stopPolling(); it is not added to it.
    EXPECT_EQ(poll->chartGenerationTime(), 77);
    m_reporter->startPolling(question, 15, true);
    m_reporter->stopPolling(false, 3);
    // This poll was stopped with false and its paging count reads -1. One paging event then raises
    // it to 0, so 0 means one event here, not none.
    EXPECT_EQ(container->polledSlides().last()->pagingUsed(), -1);
    m_reporter->logPagingUsed(QStringLiteral("q-1"));
    EXPECT_EQ(container->polledSlides().last()->pagingUsed(), 0);
    EXPECT_EQ(poll->pagingUsed(), 1); // earlier polls are not searched

    m_reporter->endPollingSession();
    EXPECT_TRUE(second->endTime());
    // With the session ended there is no current one, so the click changes nothing and the count
    // stays at 1.
    m_reporter->logRepoll();
    EXPECT_EQ(second->repollClicks(), 1);
    // The comparison covers the order of the tables as well as their names.
    EXPECT_EQ(tableNames(m_reporter->documentData()),
              (QList<QString>{"software", "user_sign_in", "web_addin_polling_session", "polled_slide"}));
}

// Eight tasks share one reporter and one polling session, so their polls interleave and one task's
// stopPolling() may close a poll that another task started. The test therefore checks totals, not
// which task's figures ended up in which poll.
TEST_F(AnalyticsReporter, EventsFromManyThreadsAreAllCounted)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 250;
    m_reporter->startPollingSession();
    // Shared, like the reporter, because tasks may still be running when the wait below times out
    // and the test returns.
    auto finished = std::make_shared<std::atomic<int>>(0);
    for (int t = 0; t < kThreads; ++t)
        OLQueue::global()->async([reporter = m_reporter, t, finished] {
            OLMultipleChoiceQuestion question;
            question.setGuid(QStringLiteral("q-%1").arg(t));
            for (int i = 0; i < kRounds; ++i) {
                reporter->logPresentationOpened(i % 2 == 0);
                reporter->logSlidePresented(OLSlideType::unknown);
                reporter->logInsertedQuestion(question);
                reporter->startPolling(question);
                reporter->logCountdownModified();
                reporter->stopPolling(true, i);
                // True for rounds 0, 50, 100, 150 and 200, so each task signs in five times: 8 *
                // 250 / 50 = 40 sign-ins in all.
                if (i % 50 == 0) {
                    reporter->userLoggedIn(QStringLiteral("u"), false);
                    (void)reporter->documentData(); // encoding under the lock beside the events
                }
            }
            ++*finished;
        });
    ASSERT_TRUE(waitFor([&] { return finished->load() == kThreads; }, 60000));

    const auto container = m_reporter->currentAnalyticsContainer();
    const qint64 total = kThreads * kRounds;
    EXPECT_EQ(container->softwareRecord()->presentationsOpened(), total);
    // i is even in 125 of the 250 rounds of each task, which is exactly half of the 2000 calls.
    EXPECT_EQ(container->softwareRecord()->brevanoPresentationsOpened(), total / 2);
    EXPECT_EQ(container->softwareRecord()->multipleChoiceInserts(), total);
    EXPECT_EQ(container->pollingSessions().first()->slideCount(), total);
    EXPECT_EQ(container->pollingSessions().first()->unsupportedSlideCount(), total);
    EXPECT_EQ(container->polledSlides().size(), total);
    EXPECT_EQ(container->loginRecords().size(), kThreads * kRounds / 50);
    // Holds whatever the interleaving: a new poll ends the one before it, and the task that starts
    // the very last poll still calls stopPolling() afterwards.
    for (const auto &poll : container->polledSlides())
        EXPECT_TRUE(poll->pollingEndTime());
}

// endLogging() blocks its caller until the service replies, and events logged in the meantime wait
// too. Both therefore run on the pool while this thread watches them and gives the answer.
TEST_F(AnalyticsReporter, EndOfRunHoldsEventsUntilTheServiceAnswersAndStoresAFailure)
{
    auto service = std::make_shared<HeldAnalyticsService>();
    m_reporter->setAnalyticsWebService(service);

    const struct {
        bool accepted;
        int storedFiles;
    } answers[] = {{true, 0}, {false, 1}};
    for (const auto &c : answers) {
        SCOPED_TRACE(c.accepted ? "accepted" : "refused");
        // 0 in the first round and 1 in the second. It is also the number of presentations the
        // body must show: the event held in round one is counted after that upload and so appears
        // in the next.
        const auto uploadsBefore = service->bodies().size();
        auto ended = std::make_shared<std::atomic<bool>>(false);
        auto eventDone = std::make_shared<std::atomic<bool>>(false);
        OLQueue::global()->async([reporter = m_reporter, ended] {
            reporter->endLogging();
            *ended = true;
        });
        // The event may be sent only once the upload has begun; otherwise it could get in first
        // and be counted in this body.
        ASSERT_TRUE(waitFor([&] { return service->bodies().size() == uploadsBefore + 1; }, 5000));
        OLQueue::global()->async([reporter = m_reporter, eventDone] {
            reporter->logPresentationOpened(true);
            *eventDone = true;
        });
        // The expected result is a timeout: for 300 ms neither the end of the run nor the event
        // may get through.
        EXPECT_FALSE(waitFor([&] { return eventDone->load() || ended->load(); }, 300));
        service->answer(c.accepted);
        ASSERT_TRUE(waitFor([&] { return ended->load() && eventDone->load(); }, 5000));

        const QByteArray body = service->bodies().last();
        EXPECT_EQ(member(tableRecords(body, "software").value(0), "presentations_opened"),
                  OLJsonValue(qint64(uploadsBefore))); // the held event came after the upload
        const QStringList names = storedNames();
        // The accepted round comes first and leaves nothing, so the one file after the refused
        // round can only be from that round. The assertion also protects names.first() below.
        ASSERT_EQ(names.size(), c.storedFiles);
        if (c.storedFiles) {
            EXPECT_TRUE(kStoredName.match(names.first()).hasMatch()) << names.first().toStdString();
            EXPECT_EQ(stored(names.first()), body);
        }
    }
}

TEST_F(AnalyticsReporter, EventsWaitingForTheEndOfRunUploadFreeTheirPoolSlots)
{
    // More waiting events than the pool has threads: the upload's answer, which runs on
    // the pool too, must still find one.
    auto service = std::make_shared<HeldAnalyticsService>();
    m_reporter->setAnalyticsWebService(service);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto eventsDone = std::make_shared<std::atomic<int>>(0);
    auto reporter = m_reporter;
    OLQueue::global()->async([reporter, ended] {
        reporter->endLogging();
        *ended = true;
    });
    ASSERT_TRUE(waitFor([&] { return service->bodies().size() == 1; }, 5000));
    constexpr int kEvents = 300;
    for (int i = 0; i < kEvents; ++i)
        OLQueue::global()->async([reporter, eventsDone] {
            // There is no polling session, so the call changes no record. What counts is that it
            // returns.
            reporter->logRepoll();
            ++*eventsDone;
        });
    // Gives the events time to reach the pool and pile up behind the open upload before it is
    // answered.
    spinFor(300);
    EXPECT_FALSE(ended->load());
    service->answer(true);
    // Every one of the 300 calls must come back, so giving up a pool slot must not lose the work
    // that was waiting in it.
    EXPECT_TRUE(waitFor([&] { return ended->load() && eventsDone->load() == kEvents; }, 20000));
}

TEST_F(AnalyticsReporter, UploadsTheRunFromTheMainThread)
{
    AnalyticsStandin standin;
    if (!useStandin(standin))
        FAIL() << standin.output().toStdString();
    recordClosedRun();

    // On the main thread: the upload must not need this thread's event loop.
    m_reporter->endLogging();

    // Read without waiting: endLogging() returns only after the upload has finished.
    const auto bodies = standin.analyticsBodies();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies.first(), m_reporter->documentData());
    EXPECT_EQ(tableNames(bodies.first()),
              (QList<QString>{"software", "user_sign_in", "web_addin_polling_session", "polled_slide"}));
    const OLJsonValue software = tableRecords(bodies.first(), "software").value(0);
    // The run's end time is set before the document is encoded, so the uploaded text already
    // carries it.
    EXPECT_EQ(member(software, "end_time").stringValue(),
              OLDate::utcIso8601Representation(*m_reporter->currentAnalyticsContainer()->softwareRecord()->endTime()));
    EXPECT_EQ(member(tableRecords(bodies.first(), "user_sign_in").value(0), "software_id"), member(software, "software_id"));
    EXPECT_TRUE(storedNames().isEmpty());
}

// Each way of failing must leave exactly one file with the text that was to be uploaded. SetUp()
// runs again for each case, so neither the folder nor the region carries over from the case
// before.
TEST_F(AnalyticsReporter, AFailedUploadIsStoredUnchanged)
{
    AnalyticsStandin standin;
    const struct {
        const char *name;
        QByteArray fault; // empty: no current region at all
    } cases[] = {
        {"no region", {}},
        {"status 500", R"({"service":"api","path":"analytics","kind":"status","status":500})"},
        {"bad gateway every time", R"({"service":"api","path":"analytics","kind":"status","status":502,"count":-1})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(SetUp());
        if (!c.fault.isEmpty()) {
            if (!useStandin(standin))
                FAIL() << standin.output().toStdString();
            standin.control().send("DELETE", QStringLiteral("faults"));
            standin.addFault(c.fault);
        }
        recordClosedRun();
        m_reporter->endLogging();
        const QStringList names = storedNames();
        ASSERT_EQ(names.size(), 1);
        EXPECT_TRUE(kStoredName.match(names.first()).hasMatch()) << names.first().toStdString();
        EXPECT_EQ(stored(names.first()), m_reporter->documentData());
    }
}

// Four of the seven entries are sent. The two well-formed ones are accepted and deleted; the
// broken and the empty one are refused and stay. The upper-case suffix, the other suffix and the
// folder are left alone.
TEST_F(AnalyticsReporter, StoredFilesAreResentAtStartAndRemovedOnlyWhenAccepted)
{
    AnalyticsStandin standin;
    if (!useStandin(standin))
        FAIL() << standin.output().toStdString();
    const QByteArray valid = R"([{"table_name":"software","records":[{"software_id":"a"}]}])";
    const QByteArray other = R"([{"table_name":"software","records":[{"software_id":"b"}]}])";
    ASSERT_NO_FATAL_FAILURE(store("2024-03-05 14-07-09 0123456789ABCDEF0123456789ABCDEF.olanalytics", valid));
    ASSERT_NO_FATAL_FAILURE(store("second.olanalytics", other));
    // This file and note.txt hold the same text as the first one. As that text is expected only
    // once among the bodies, a second copy would show that one of them had been sent.
    ASSERT_NO_FATAL_FAILURE(store("upper.OLANALYTICS", valid));
    ASSERT_NO_FATAL_FAILURE(store("note.txt", valid));
    ASSERT_NO_FATAL_FAILURE(store("broken.olanalytics", "{not json"));
    ASSERT_NO_FATAL_FAILURE(store("empty.olanalytics", ""));
    QDir().mkpath(QDir(m_folder).filePath("folder.olanalytics"));

    m_reporter->startLogging();
    // The flag must be up as soon as startLogging() returns, or the wait below could end before
    // any file had been sent.
    EXPECT_TRUE(m_reporter->isResending());
    ASSERT_TRUE(waitFor([&] { return !m_reporter->isResending(); }, 20000));

    // Accepted files go; refused, foreign and unreadable entries stay.
    EXPECT_EQ(storedNames(),
              (QStringList{"broken.olanalytics", "empty.olanalytics", "folder.olanalytics", "note.txt", "upper.OLANALYTICS"}));
    QList<QByteArray> sent = standin.analyticsBodies();
    // Both lists are sorted, so the order in which files are sent is left open.
    std::sort(sent.begin(), sent.end());
    QList<QByteArray> expected{"", "{not json", valid, other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sent, expected); // sent as stored

    // A refused upload keeps the file for the next start.
    standin.addFault(R"({"service":"api","path":"analytics","kind":"status","status":500,"count":-1})");
    ASSERT_NO_FATAL_FAILURE(store("again.olanalytics", valid));
    m_reporter->startLogging();
    ASSERT_TRUE(waitFor([&] { return !m_reporter->isResending(); }, 20000));
    // Looks for this one name only, because the entries left from the first start are still in the
    // folder.
    EXPECT_TRUE(storedNames().contains("again.olanalytics"));
}
