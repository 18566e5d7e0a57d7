/*
 * Checks the logger through the files it leaves behind and the breadcrumbs it hands to a reporter.
 * Writing finishes at some point after logMessage returns, so the tests configure a logger, log,
 * wait until nothing is pending and only then read the files. The fixture gives each test its own
 * logger and temporary folder; only the last test touches the process-wide instance, and it puts
 * the original back.
 */
#include "BVDataObjects/Logger/OLLogger.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Breadcrumb {
    QString component;
    QString message;
    OLLogLevel level;
};

// Keeps the breadcrumbs in order of arrival. The lock lets them be added on one thread and read on
// another, and recorded returns a copy so the caller can look through it without holding the lock.
class RecordingReporter : public OLCrashReporterProtocol {
public:
    void addBreadcrumb(const QString &component, const QString &message, OLLogLevel level) override
    {
        std::lock_guard lock(mutex);
        breadcrumbs.push_back({component, message, level});
    }
    std::vector<Breadcrumb> recorded()
    {
        std::lock_guard lock(mutex);
        return breadcrumbs;
    }
    std::mutex mutex;
    std::vector<Breadcrumb> breadcrumbs;
};

// Captures the level, the component and the message, in that order. The dot does not match a line
// break, so two entries run together do not pass as one line.
const QRegularExpression
    kLinePattern(QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[(debug|info|warning|error|fatal)\] \[([^\]]*)\] (.*)$)"));

class LoggerTest : public ::testing::Test {
protected:
    // Only the path is set here. The folder is not created, which lets the first write show that
    // the logger makes it.
    void SetUp() override
    {
        m_folder = m_dir.filePath(QStringLiteral("Osterlin/App/logs"));
        m_logger = std::make_shared<OLLogger>();
    }
    void configure(std::shared_ptr<OLCrashReporterProtocol> reporter = {})
    {
        m_logger->initializeLogger(m_folder, QStringLiteral("App.log"), QStringLiteral("App_old.log"), std::move(reporter));
    }
    // Must succeed before a test reads a log file, or the last lines may still be missing. The
    // long limit allows for slow disks and is reached only on failure.
    bool drained()
    {
        return waitFor([&] { return !m_logger->hasPendingWrites(); }, 10000);
    }
    QByteArray current() { return read(m_folder + QStringLiteral("/App.log")); }
    QByteArray old() { return read(m_folder + QStringLiteral("/App_old.log")); }
    // A file that is missing or cannot be opened reads as empty, so this cannot tell it from an
    // empty file.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared before the logger and so destroyed after it: the fixture lets go of its logger
    // before the folder is removed.
    QTemporaryDir m_dir{testRoot() + QStringLiteral("/log-XXXXXX")};
    QString m_folder;
    std::shared_ptr<OLLogger> m_logger;
};

TEST(OLLogLevel, RawValuesAreTheFiveWordsExactly)
{
    const std::pair<OLLogLevel, const char *> levels[] = {
        {OLLogLevel::debug, "debug"}, {OLLogLevel::info, "info"},   {OLLogLevel::warning, "warning"},
        {OLLogLevel::error, "error"}, {OLLogLevel::fatal, "fatal"},
    };
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(toRawValue(levels[i].first), QLatin1String(levels[i].second));
        // The ordinals run from 0 for debug to 4 for fatal, so the order of the table matters as
        // well as the words.
        EXPECT_EQ(ordinal(levels[i].first), i);
        EXPECT_EQ(fromRawValue<OLLogLevel>(QLatin1String(levels[i].second)), levels[i].first);
    }
    // Matching is exact: no change of case, no short forms and no trimming of spaces.
    for (const char *bad : {"Info", "INFO", "", "warn", " debug"})
        EXPECT_FALSE(fromRawValue<OLLogLevel>(QLatin1String(bad)).has_value()) << bad;
}

TEST_F(LoggerTest, FirstLineCreatesTheFolderAndLaterLinesArePrecededByALineBreak)
{
    configure();
    m_logger->logMessage(QStringLiteral("Error creating image for /x.png"), QStringLiteral("NSImage"), OLLogLevel::error);
    ASSERT_TRUE(drained());
    const QByteArray first = current();
    // The break is written before each later line, not after each line. The file therefore never
    // ends in an empty line, and the next check finds the break between the two entries.
    EXPECT_FALSE(first.startsWith('\n'));
    EXPECT_FALSE(first.endsWith('\n'));
    auto match = kLinePattern.match(QString::fromUtf8(first));
    ASSERT_TRUE(match.hasMatch()) << first.constData();
    EXPECT_EQ(match.captured(1), QStringLiteral("error"));
    EXPECT_EQ(match.captured(2), QStringLiteral("NSImage"));
    EXPECT_EQ(match.captured(3), QStringLiteral("Error creating image for /x.png"));

    m_logger->logMessage(QStringLiteral("second – ünïcode"), QStringLiteral("Comp"), OLLogLevel::debug);
    ASSERT_TRUE(drained());
    const QByteArray both = current();
    ASSERT_TRUE(both.startsWith(first + '\n'));
    // The extra 1 skips the line break, leaving only the second entry for the pattern.
    match = kLinePattern.match(QString::fromUtf8(both.mid(first.size() + 1)));
    ASSERT_TRUE(match.hasMatch());
    EXPECT_EQ(match.captured(1), QStringLiteral("debug"));
    EXPECT_EQ(match.captured(3), QStringLiteral("second – ünïcode"));
}

TEST_F(LoggerTest, RotatesOnlyAFileLargerThanTwoMebibytes)
{
    struct Case {
        qint64 size;
        // 0x200000 is 2097152 bytes, exactly two mebibytes, and is still appended to. One byte
        // more makes the file move aside before the next line is written.
        bool rotated;
    } cases[] = {{0x200000, false}, {0x200001, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size);
        // Both cases use the same folder, so what the first one left must go before the sizes are
        // set up again.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        const QByteArray big(c.size, 'x');
        QFile file(m_folder + QStringLiteral("/App.log"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(big);
        file.close();
        QFile oldFile(m_folder + QStringLiteral("/App_old.log"));
        ASSERT_TRUE(oldFile.open(QIODevice::WriteOnly));
        // Known content in the old file shows whether it was replaced: rotation overwrites it, and
        // an append leaves it alone.
        oldFile.write("earlier old file");
        oldFile.close();

        configure();
        m_logger->logMessage(QStringLiteral("next"), QStringLiteral("C"), OLLogLevel::info);
        ASSERT_TRUE(drained());
        if (c.rotated) {
            EXPECT_EQ(old(), big);
            EXPECT_TRUE(kLinePattern.match(QString::fromUtf8(current())).hasMatch()) << "starts a fresh file";
        } else {
            EXPECT_EQ(old(), "earlier old file");
            EXPECT_TRUE(current().startsWith(big + '\n'));
            EXPECT_TRUE(kLinePattern.match(QString::fromUtf8(current().mid(c.size + 1))).hasMatch());
        }
    }
}

TEST_F(LoggerTest, BreadcrumbsGoFirstAndWriteToFileFalseWritesNothing)
{
    auto reporter = std::make_shared<RecordingReporter>();
    configure(reporter);
    // The last argument turns off the file only; the breadcrumb is still recorded, so two messages
    // give two crumbs but one line.
    m_logger->logMessage(QStringLiteral("crumb only"), QStringLiteral("A"), OLLogLevel::warning, false);
    m_logger->logMessage(QStringLiteral("to file"), QStringLiteral("B"), OLLogLevel::fatal);
    ASSERT_TRUE(drained());

    const auto crumbs = reporter->recorded();
    ASSERT_EQ(crumbs.size(), 2u);
    EXPECT_EQ(crumbs[0].component, QStringLiteral("A"));
    EXPECT_EQ(crumbs[0].message, QStringLiteral("crumb only"));
    EXPECT_EQ(crumbs[0].level, OLLogLevel::warning);
    EXPECT_EQ(crumbs[1].level, OLLogLevel::fatal);

    const QString text = QString::fromUtf8(current());
    EXPECT_FALSE(text.contains(QStringLiteral("crumb only")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[fatal] [B] to file")));
}

TEST_F(LoggerTest, MessagesBeforeConfigurationAreLost)
{
    auto reporter = std::make_shared<RecordingReporter>();
    // No reporter and no folder are set yet. The message is dropped, not kept for later, so it
    // reaches neither the reporter nor the file after configuration.
    m_logger->logMessage(QStringLiteral("too early"), QStringLiteral("A"), OLLogLevel::info);
    configure(reporter);
    m_logger->logMessage(QStringLiteral("in time"), QStringLiteral("A"), OLLogLevel::info);
    ASSERT_TRUE(drained());
    EXPECT_EQ(reporter->recorded().size(), 1u);
    const QString text = QString::fromUtf8(current());
    EXPECT_FALSE(text.contains(QStringLiteral("too early")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("in time")));
    // A break would mean that another entry came before this one.
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
}

TEST_F(LoggerTest, UnusableFoldersLoseTheLineQuietly)
{
    // A file where the folder should be, and a folder where the log file should be.
    QFile blocker(m_dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The folder path names an existing file, so no log can be created below it.
    m_logger->initializeLogger(blocker.fileName(), QStringLiteral("App.log"), QStringLiteral("App_old.log"), nullptr);
    m_logger->logMessage(QStringLiteral("lost"), QStringLiteral("A"), OLLogLevel::info);
    // Creates a folder with the name of the log file, so opening the log for writing must fail.
    QDir().mkpath(m_folder + QStringLiteral("/App.log"));
    configure();
    m_logger->logMessage(QStringLiteral("lost too"), QStringLiteral("A"), OLLogLevel::info);
    // Empty names bring the logger back to the unconfigured state, in which messages are dropped.
    m_logger->initializeLogger(QString(), QString(), QString(), nullptr);
    m_logger->logMessage(QStringLiteral("unconfigured again"), QStringLiteral("A"), OLLogLevel::info);
    // Lines that could not be written must also stop counting as pending, or this wait would run
    // out.
    ASSERT_TRUE(drained());
    EXPECT_EQ(blocker.size(), 0);
    EXPECT_TRUE(QFileInfo(m_folder + QStringLiteral("/App.log")).isDir());
}

TEST_F(LoggerTest, LinesFromManyThreadsStayWholeAndInEachThreadsOrder)
{
    configure();
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    // The thread number is captured by copy because the loop changes it while earlier threads are
    // still running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLines; ++i)
                m_logger->logMessage(QStringLiteral("t%1 n%2").arg(t).arg(i), QStringLiteral("T%1").arg(t), OLLogLevel::info);
        });
    for (auto &thread : threads)
        thread.join();
    ASSERT_TRUE(drained());

    const QStringList lines = QString::fromUtf8(current()).split(QLatin1Char('\n'));
    // 8 threads with 200 lines each give 1600 pieces. There is no extra empty one, since no break
    // follows the last line.
    ASSERT_EQ(lines.size(), kThreads * kLines);
    // Holds the next expected number for each thread. Lines of different threads may mix freely,
    // but within one thread they must count up without gaps.
    std::vector<int> next(kThreads, 0);
    for (const QString &line : lines) {
        auto match = kLinePattern.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        // The component is T and the thread number, so T3 gives 3 once its first character is
        // dropped.
        const int t = match.captured(2).mid(1).toInt();
        EXPECT_EQ(match.captured(3), QStringLiteral("t%1 n%2").arg(t).arg(next[t]));
        ++next[t];
    }
}

TEST(SharedLogger, IsOneReplaceableInstance)
{
    // Kept so it can be put back at the end; the instance is shared by the whole process, and
    // later tests would otherwise run with the replacement.
    auto original = OLLogger::sharedLogger();
    ASSERT_TRUE(original);
    EXPECT_EQ(OLLogger::sharedLogger(), original);
    auto replacement = std::make_shared<OLLogger>();
    OLLogger::setSharedLogger(replacement);
    EXPECT_EQ(OLLogger::sharedLogger(), replacement);
    OLLogger::setSharedLogger(original);
}

} // namespace
