// The custom-question window: the answer lines it takes, when Insert is offered, the
// questions it builds, the recent list it files on the settings, and the one report a
// window gives its delegate however it closes.
#include "Redoziv/OLCustomQuestionWindowController.h"
#include "WindowRender.h"

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"
#include "BVSettings/Settings/DataObjects/OLSoftwareSettings.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVUI/UI/Buttons/OLButton.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLCookieStore.h"
#include "support/StandinControl.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QWindow>

namespace {

using Controller = OLCustomQuestionWindowController;

// The Redoziv's side of the window: it keeps the controller until it hears back, and
// drops it right inside the report, as the bar does.
class Delegate : public OLCustomQuestionDelegate {
public:
    // Records the question before the controller is dropped, and compares addresses so that only
    // the controller held at present is released. Resetting held destroys the controller while its
    // own report is still running, which is the situation the window has to survive.
    void customQuestionInserted(const std::shared_ptr<OLQuestion> &question, Controller *controller) override
    {
        inserted.push_back(question);
        if (controller == held.get())
            held.reset();
    }
    void customQuestionWindowCancelled(Controller *controller) override
    {
        ++cancelled;
        if (controller == held.get())
            held.reset();
    }
    // Replaces any controller still held. The delegate is set before the window is shown, so no
    // close can go unreported. The returned pointer is borrowed: it dangles as soon as a report
    // makes the delegate drop the controller.
    Controller *open()
    {
        held = std::make_unique<Controller>();
        held->setDelegate(self);
        held->showWindow();
        return held.get();
    }
    // Weak, because an owning pointer to itself would keep the delegate alive forever. It is
    // filled in by the fixture, once a shared pointer to the delegate exists.
    std::weak_ptr<OLCustomQuestionDelegate> self;
    std::unique_ptr<Controller> held;
    std::vector<std::shared_ptr<OLQuestion>> inserted;
    int cancelled = 0;
};

class CustomQuestionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        delegate->self = delegate;
        // The settings are shared by the whole process, so each test begins with no stored list at
        // all, which is not the same as an empty one: some tests check that the setting is still
        // unset.
        settings()->setCustomQuestions(std::nullopt);
    }
    void TearDown() override
    {
        // Drops a window that a test has left open, before the loop is given its turn to delete
        // it.
        delegate->held.reset();
        spinFor(10); // windows go on the next turn of the loop
    }
    static std::shared_ptr<OLSoftwareSettings> settings()
    {
        return OLSettingsController::sharedInstance()->softwareSettings();
    }
    // An unset list reads as an empty one here, so use customQuestions() itself where the
    // difference matters.
    static QStringList storedTexts()
    {
        QStringList texts;
        for (const auto &t : settings()->customQuestions().value_or(QList<OLCustomQuestionPtr>()))
            texts << t->questionText();
        return texts;
    }
    static void fill(Controller *c, int tag, const QString &question, const QString &answers = {})
    {
        // Goes through the same widgets as a presenter's typing, so the state of Insert is updated
        // by the window's own change handling. Leaving out the answers clears any typed earlier.
        c->selectTag(tag);
        c->questionTextView()->setPlainText(question);
        c->answerTextView()->setPlainText(answers);
    }
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

// Hidden at once and deleted once the loop is back from the event that closed it.
bool gone(const QPointer<QWidget> &window)
{
    // A window that is still visible fails at once, without waiting: hiding has to happen within
    // the close, and only the deletion may come later.
    if (window && window->isVisible())
        return false;
    // Deferred deletions are delivered here by hand, because the test has not gone back to the
    // event loop that would otherwise carry them out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return !window;
}

QStringList answerTextsOf(const std::shared_ptr<OLQuestion> &question)
{
    // Gives an empty list for a question of another kind as well as for one without answers.
    QStringList texts;
    if (auto mc = std::dynamic_pointer_cast<OLMultipleChoiceQuestion>(question))
        for (const auto &answer : mc->allAnswers())
            texts << answer->text();
    return texts;
}

} // namespace

TEST(CustomQuestionAnswers, LinesBecomeAnswersAsTyped)
{
    // Two more than the limit of ten, so that the cut is visible: Answer 11 and Answer 12 must be
    // missing from the result.
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("Answer %1").arg(i);
    // Blankness only decides whether a line is skipped; a line that is kept is not trimmed. So "
    // Rome  " keeps its spaces, and "A\r\n" gives "A\r". The last case shows that the limit
    // applies after the skipping: with an empty line between each two answers, the first ten real
    // ones still come through.
    const struct {
        const char *name;
        QString typed;
        QStringList answers;
    } cases[] = {
        {"one line", QStringLiteral("Yes"), {QStringLiteral("Yes")}},
        {"blanks, empty and padded lines",
         QStringLiteral("Paris\n   \n\n  Rome  "),
         {QStringLiteral("Paris"), QStringLiteral("  Rome  ")}},
        {"tabs and no-break spaces count as blanks", QStringLiteral("\t\nA\n\u00a0\t "), {QStringLiteral("A")}},
        {"a trailing line break adds nothing", QStringLiteral("A\nB\n"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"a carriage return is no blank", QStringLiteral("A\r\n"), {QStringLiteral("A\r")}},
        {"blanks only", QStringLiteral("  \n\t"), {}},
        {"empty", QString(), {}},
        {"twelve lines give ten answers", twelve.join(QLatin1Char('\n')), twelve.mid(0, 10)},
        {"skipped lines do not count toward ten",
         QStringLiteral("\n \n") + twelve.join(QStringLiteral("\n\n")),
         twelve.mid(0, 10)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Controller::answerTexts(c.typed), c.answers) << c.name;
}

TEST_F(CustomQuestionWindow, InsertIsOfferedOnlyForAUsableQuestion)
{
    // The question text must hold more than blanks, for every kind. Multiple choice also needs
    // some answer text, while the other kinds ignore it. With the tag -1 no kind is chosen, and
    // Insert stays off although both texts are filled.
    const struct {
        int tag;
        const char *question;
        const char *answers;
        bool enabled;
    } cases[] = {
        {Controller::shortAnswer, "", "", false},
        {Controller::shortAnswer, " \n\t", "", false},
        {Controller::shortAnswer, " Why? ", "", true},
        {Controller::numericResponse, "How many?", "", true},
        {Controller::wordCloud, "One word", "", true},
        {Controller::multipleChoice, "Which?", "", false},
        {Controller::multipleChoice, "   ", "A", false},
        {Controller::multipleChoice, "Which?", "A\nB", true},
        // The raw answer text decides, untrimmed: Insert is offered and fails later.
        {Controller::multipleChoice, "Which?", "   ", true},
        {-1, "Which?", "A", false},
    };
    // One window serves all cases, so Insert must be switched off again as well as on: the case
    // with tag -1 follows one in which it was enabled.
    Controller c;
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.tag << " '" << k.question << "' '" << k.answers << "'");
        fill(&c, k.tag, QString::fromUtf8(k.question), QString::fromUtf8(k.answers));
        EXPECT_EQ(c.insertButton()->isEnabled(), k.enabled);
    }
}

TEST_F(CustomQuestionWindow, InsertBuildsTheKindFilesItFirstAndReportsOnce)
{
    // Pairs the tag of each choice in the window with the slide type expected in the stored entry.
    // The state only names the rendered picture and the trace.
    const struct {
        int tag;
        OLCustomQuestionSlideType stored;
        const char *state;
    } kinds[] = {
        {Controller::multipleChoice, OLCustomQuestionSlideType::multipleChoice, "multipleChoice"},
        {Controller::shortAnswer, OLCustomQuestionSlideType::shortAnswer, "shortAnswer"},
        {Controller::numericResponse, OLCustomQuestionSlideType::numericResponse, "numericResponse"},
        {Controller::wordCloud, OLCustomQuestionSlideType::wordCloud, "wordCloud"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.state);
        delegate->inserted.clear();
        Controller *c = delegate->open();
        // The padding is deliberate: the question must come out trimmed at its ends, while the
        // blank answer line is skipped and "  Rome  " stays as typed.
        fill(c, k.tag, QStringLiteral("  Which city\n is the capital? \n"), QStringLiteral("Paris\n \n  Rome  "));
        EXPECT_EQ(c->answerView()->isHidden(), k.tag != Controller::multipleChoice);
        ASSERT_TRUE(c->insertButton()->isEnabled());
        renderWindow(c->window(), QStringLiteral("OLCustomQuestionWindowController-%1").arg(QLatin1String(k.state)));
        // Taken before the click, because the click destroys the controller through the delegate,
        // and c must not be used after it.
        QPointer<QWidget> window = c->window();
        c->insertButton()->click();

        ASSERT_EQ(delegate->inserted.size(), 1u);
        EXPECT_EQ(delegate->cancelled, 0) << "an insert is no cancellation";
        EXPECT_FALSE(delegate->held) << "the delegate dropped the window";
        EXPECT_TRUE(gone(window)) << "the window goes after the click";
        const auto question = delegate->inserted.front();
        // Only the outer blanks are cut: the line break inside the question and the space that
        // begins its second line remain.
        EXPECT_EQ(question->text(), "Which city\n is the capital?");
        // Null for the kinds that are not short answers, so it is only used in the default branch,
        // after an assertion.
        const auto shortAnswer = std::dynamic_pointer_cast<OLShortAnswerQuestion>(question);
        switch (k.tag) {
        case Controller::multipleChoice:
            EXPECT_EQ(answerTextsOf(question), QStringList({QStringLiteral("Paris"), QStringLiteral("  Rome  ")}));
            break;
        case Controller::numericResponse:
            EXPECT_TRUE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(question));
            break;
        // Short answer and word cloud share one class and differ only in the wordCloud flag.
        default:
            ASSERT_TRUE(shortAnswer);
            EXPECT_EQ(shortAnswer->wordCloud(), k.tag == Controller::wordCloud);
        }

        // The list is not cleared between the kinds, so from the second one on there are older
        // entries, and the check of the front proves that the newest is filed first.
        const auto stored = settings()->customQuestions();
        ASSERT_TRUE(stored && !stored->isEmpty());
        const OLCustomQuestion &first = *stored->front();
        EXPECT_EQ(first.questionText(), question->text());
        EXPECT_EQ(first.name(), question->text());
        EXPECT_EQ(first.slideType(), k.stored);
        EXPECT_FALSE(first.pinned());
        // The template keeps the cleaned answers that went into the question, not the raw text of
        // the answer field.
        if (k.tag == Controller::multipleChoice) {
            EXPECT_EQ(first.answers().value_or(QStringList()), answerTextsOf(question));
        }
    }
}

TEST_F(CustomQuestionWindow, RecentListDropsOnlyTheOldestOfFive)
{
    // A list of five or more loses its last entry before the new one goes to the front, while a
    // shorter one just grows: 4 becomes 5, 5 stays 5, and 7 stays 7 because a single entry is
    // dropped, not all beyond five. The case with index 4 pins the very entry that is dropped.
    const struct {
        int stored;
        int pinnedIndex; // -1: none pinned
        int after;
    } cases[] = {{0, -1, 1}, {4, -1, 5}, {5, -1, 5}, {5, 4, 5}, {7, -1, 7}};
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.stored << " stored");
        QList<OLCustomQuestionPtr> list;
        for (int i = 0; i < k.stored; ++i) {
            auto t = std::make_shared<OLCustomQuestion>();
            t->setName(QStringLiteral("Q%1").arg(i));
            t->setQuestionText(QStringLiteral("Q%1").arg(i));
            t->setPinned(i == k.pinnedIndex);
            list << t;
        }
        settings()->setCustomQuestions(list);
        OLShortAnswerQuestion question;
        question.setText(QStringLiteral("New"));
        // Called directly on the class, without a window, so the rule for the list is tested apart
        // from the insert.
        Controller::updateCustomQuestions(question);
        const QStringList texts = storedTexts();
        ASSERT_EQ(texts.size(), k.after);
        EXPECT_EQ(texts.front(), "New");
        QStringList kept;
        // The survivors are the first after - 1 of the old entries. With five stored these are Q0
        // to Q3, and Q4, the oldest, is gone; with none stored nothing is expected behind the new
        // one.
        for (int i = 0; i < k.after - 1; ++i)
            kept << QStringLiteral("Q%1").arg(i);
        EXPECT_EQ(texts.mid(1), kept) << "the others keep their order; a pinned last one goes too";
    }
}

TEST_F(CustomQuestionWindow, AMultipleChoiceQuestionWithoutUsableAnswersStaysOpen)
{
    Controller *c = delegate->open();
    // Blanks in the answer field are enough to enable Insert, but no line of them becomes an
    // answer, so the question can only be refused at the click.
    fill(c, Controller::multipleChoice, QStringLiteral("Which?"), QStringLiteral("   \n\t"));
    ASSERT_TRUE(c->insertButton()->isEnabled());
    c->insertButton()->click();
    // The refusal shows as a disabled button in a window that stays open. The controller is still
    // held, as neither report was made, so c remains valid here.
    EXPECT_FALSE(c->insertButton()->isEnabled());
    EXPECT_TRUE(c->window()->isVisible());
    EXPECT_EQ(c->questionTextView()->toPlainText(), "Which?") << "the typed contents stay";
    EXPECT_TRUE(delegate->inserted.empty());
    EXPECT_EQ(delegate->cancelled, 0);
    // Still unset, as SetUp left it: a refused insert must not file anything, not even an empty
    // list.
    EXPECT_FALSE(settings()->customQuestions());
    renderWindow(c->window(), QStringLiteral("OLCustomQuestionWindowController-insertRefused"));
    // Editing offers Insert again.
    c->answerTextView()->setPlainText(QStringLiteral("Yes\nNo"));
    EXPECT_TRUE(c->insertButton()->isEnabled());
}

TEST_F(CustomQuestionWindow, ClosedInAnyWayTheWindowReportsOneCancellation)
{
    // The three closes take different routes: through the window's own button, through QWidget,
    // and through the QWindow beneath it, where a close by the window system arrives. Each must
    // end in exactly one report.
    const struct {
        const char *how;
        std::function<void(Controller *)> close;
    } ways[] = {
        {"Cancel", [](Controller *c) { c->cancelButton()->click(); }},
        {"the window's own close", [](Controller *c) { c->window()->close(); }},
        {"the window system's close", [](Controller *c) { c->window()->windowHandle()->close(); }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.how);
        delegate->cancelled = 0;
        Controller *c = delegate->open();
        fill(c, Controller::shortAnswer, QStringLiteral("Kept?"));
        // Read before the close, since the report inside it destroys the controller and c is
        // dangling afterwards.
        QPointer<QWidget> window = c->window();
        w.close(c);
        // Exactly one: Cancel both reports and closes the window, and the close must not be
        // counted as a second cancellation.
        EXPECT_EQ(delegate->cancelled, 1);
        EXPECT_FALSE(delegate->held) << "the bar can open a fresh window next";
        EXPECT_TRUE(gone(window));
        EXPECT_FALSE(settings()->customQuestions()) << "nothing is stored";
    }
    EXPECT_TRUE(delegate->inserted.empty());

    // The next window after a close inserts as usual.
    delegate->cancelled = 0;
    // Opened through the same delegate that has just seen three cancellations, to show that
    // nothing of them carries over to a later window.
    Controller *c = delegate->open();
    fill(c, Controller::numericResponse, QStringLiteral("How many?"));
    renderWindow(c->window(), QStringLiteral("OLCustomQuestionWindowController-numericResponse"));
    c->insertButton()->click();
    EXPECT_EQ(delegate->inserted.size(), 1u);
    EXPECT_EQ(delegate->cancelled, 0);
}

TEST_F(CustomQuestionWindow, AFreshWindowOffersNoInsert)
{
    // Made without a delegate, so this test also covers showing a window that has nobody to report
    // to.
    Controller c;
    c.showWindow();
    EXPECT_FALSE(c.insertButton()->isEnabled());
    // Multiple choice is the kind selected at the start, which is why the answer field is visible
    // before anything has been chosen.
    EXPECT_EQ(c.selectedTag(), Controller::multipleChoice);
    EXPECT_FALSE(c.answerView()->isHidden());
    renderWindow(c.window(), QStringLiteral("OLCustomQuestionWindowController-empty"));
}

#ifdef BV_HOSTED_STANDIN
// The recent list follows the presenter: an insert uploads the settings document, and
// the stand-in's copy holds the new template first.
TEST_F(CustomQuestionWindow, AnInsertUploadsTheRecentListWithTheSettingsDocument)
{
    StandinProcess standin{QStringLiteral(BV_HOSTED_STANDIN)};
    ASSERT_TRUE(standin.isRunning()) << standin.output().toStdString();
    StandinControl control(standin);
    const OLRegionPtr region = standinRegion(control);
    ASSERT_TRUE(region);
    // The region has to be set before signing in and inserting, as it tells the web services which
    // server to talk to.
    OLServerURLs::setCurrentRegion(region);
    ASSERT_TRUE(control.signInAndStoreCookie());
    // Gives the settings a signed-in user, whose document the insert is expected to upload. The
    // leading star takes the value out of the optional that the parser returns.
    OLAccountInfo::sharedInfo()->setAccount(
        *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id": "instructor-1"})")));

    Controller *c = delegate->open();
    fill(c, Controller::multipleChoice, QStringLiteral("Which?"), QStringLiteral("Yes\nNo"));
    c->insertButton()->click();

    // The document the stand-in keeps for the user, as the settings controller named it.
    const auto storedRecent = [&]() -> QJsonArray {
        for (const QJsonValue entry : control.get(QStringLiteral("settings")).value(QStringLiteral("settings")).toArray()) {
            const QJsonObject object = entry.toObject();
            if (object.value(QStringLiteral("name")).toString() != OLSettingsController::kServerSettingsName)
                continue;
            // The document is itself JSON stored as a string in the entry's text member, so it
            // needs a parse of its own.
            const QJsonObject doc = QJsonDocument::fromJson(object.value(QStringLiteral("text")).toString().toUtf8()).object();
            const QJsonValue recent = doc.value(kCustomQuestionsKey);
            // The setting's own text (one JSON array in a string), or the array itself.
            return recent.isString() ? QJsonDocument::fromJson(recent.toString().toUtf8()).array() : recent.toArray();
        }
        return {};
    };
    // Allows more time than the waits on windows, because the upload runs in the background after
    // the click has returned.
    ASSERT_TRUE(waitFor([&] { return !storedRecent().isEmpty(); }, 10000));
    const QJsonObject first = storedRecent().first().toObject();
    // The stored entry uses the names of the wire format, so the slide type is the string
    // MULTIPLE_CHOICE and the answers keep the order in which they were typed.
    EXPECT_EQ(first.value(QStringLiteral("questionText")).toString(), "Which?");
    EXPECT_EQ(first.value(QStringLiteral("slideType")).toString(), "MULTIPLE_CHOICE");
    EXPECT_EQ(first.value(QStringLiteral("answers")).toArray(), QJsonArray({QStringLiteral("Yes"), QStringLiteral("No")}));

    // Cookies, account and region are shared by the whole process, so all three are undone to
    // leave later tests signed out.
    OLCookieStore::shared().deleteAllCookies();
    OLAccountInfo::sharedInfo()->setAccount(nullptr);
    OLServerURLs::setCurrentRegion(nullptr);
}
#endif
