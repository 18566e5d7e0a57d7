/*
 * Exercises the multiple-choice and priority-ranking questions and their answers from typed keys
 * through to counted results, and through XML, JSON, editing and copying. A question holds its
 * answers and a separate options object with one entry for each answer, and many checks look at
 * both because an edit has to change them together. Responses are cleaned when they are added, so
 * the results are counted from the stored keys and not from the typed text. Local helpers build
 * questions with numbered answers and reduce results to plain lists for comparison.
 */
#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonWriter.h"

#include <gtest/gtest.h>

namespace {

// Answer texts count from 1 while indexes count from 0, so answer(0) reads "Answer 1". The limit
// is handed over as given, which lets tests pass 0 or a negative number.
std::shared_ptr<OLMultipleChoiceQuestion> question(int answers, qint64 limit = 1)
{
    auto q = std::make_shared<OLMultipleChoiceQuestion>();
    for (int i = 0; i < answers; ++i)
        q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("Answer %1").arg(i + 1)));
    q->setResponseLimit(limit);
    return q;
}

// Keeps the row order, which follows the answers, so position 0 is the count for the first answer.
QList<qint64> counts(const OLResults &results)
{
    QList<qint64> list;
    for (const auto &row : results.results())
        list.append(row->count());
    return list;
}

// The expectation does not stop the test, so a failed parse yields a nameless element in place of
// a null pointer.
OLXMLNodePtr parse(const QString &xml)
{
    const OLXMLNodePtr node = OLXMLNode::parseDocument(xml.toUtf8());
    EXPECT_TRUE(node) << xml.toStdString();
    return node ? node : OLXMLNode::element(QString());
}

// The guid is the number padded with zeros to 32 decimal digits, so 3 becomes 31 zeros and a 3.
// Different numbers give different guids of the expected length.
QString answerXml(int i, const char *valueType = "-1")
{
    return QStringLiteral("<answer><guid>%1</guid><answertext>Answer %2</answertext><valuetype>%3</valuetype></answer>")
        .arg(QStringLiteral("%1").arg(i, 32, 10, QLatin1Char('0')))
        .arg(i)
        .arg(QString::fromLatin1(valueType));
}

// Lists the names in child order, so an index found in this list is also valid in childNodes().
QStringList childNames(const OLXMLNodePtr &element)
{
    QStringList names;
    for (const OLXMLNodePtr &child : element->childNodes())
        names.append(child->name());
    return names;
}

OLJsonValue json(const QString &text)
{
    const std::optional<OLJsonValue> value = OLJsonReader::parse(text);
    EXPECT_TRUE(value) << text.toStdString();
    return value.value_or(OLJsonValue());
}

} // namespace

// Runs each typed text through both ways of adding a response and expects the same stored keys and
// the same counts. Keys are the digits 1 to 9 for the first nine answers and 0 for the tenth, so
// "0" is dropped with four answers and kept with ten.
TEST(MultipleChoiceResponses, KeysAreCleanedAndLimited)
{
    struct Case {
        int answers;
        qint64 limit;
        QString typed;
        const char *stored;
    };
    // With a limit of 1 the last key wins, so "31" leaves "1"; with a limit of 2 the typed order
    // stays and "31" is kept whole. Separators are dropped and a repeated key counts once: "121"
    // gives "12", and the eleventh key of "90817263545" repeats the 5 and goes. A limit of zero or
    // less keeps nothing. Only plain ASCII digits count, and a digit joined with a combining mark
    // is one character that is not a key, so its digit must not slip through.
    const Case cases[] = {
        {4, 1, QStringLiteral("3"), "3"},
        {4, 1, QStringLiteral("31"), "1"},
        {4, 2, QStringLiteral("31"), "31"},
        {4, 2, QStringLiteral("1,3"), "13"},
        {4, 1, QStringLiteral("11"), "1"},
        {4, 3, QStringLiteral("1 1 2"), "12"},
        {4, 2, QStringLiteral("121"), "12"},
        {4, 1, QStringLiteral("5"), ""},
        {4, 1, QStringLiteral("0"), ""},
        {10, 1, QStringLiteral("0"), "0"},
        {4, 1, QStringLiteral("A"), ""},
        {4, 1, QString(), ""},
        {4, 4, QStringLiteral("4321"), "4321"},
        {10, 10, QStringLiteral("90817263545"), "9081726354"},
        {4, 0, QStringLiteral("12"), ""},
        {4, -3, QStringLiteral("12"), ""},
        {4, 0, QStringLiteral("1"), ""},
        {4, 1, QStringLiteral("\r"), ""},
        {4, 1, QString(QChar(0xd800)), ""}, // a lone surrogate
        {4, 2, QString::fromUtf8("\xd9\xa1\xd9\xa2"), ""}, // Arabic-Indic one and two
        {4, 2, QString::fromUtf8("\xef\xbc\x91"), ""}, // fullwidth one
        {4, 2,
         QString::fromUtf8("1\xef\xb8\x8f\xe2\x83\xa3"
                           "2"),
         "2"}, // keycap one, then two
        {4, 2,
         QString::fromUtf8("1\xcc\x81"
                           "3"),
         "3"}, // one with a combining acute
        {4, 2,
         QString::fromUtf8("\xc3\xa9"
                           "3"),
         "3"},
    };
    for (const Case &c : cases) {
        auto q = question(c.answers, c.limit);
        auto response = std::make_shared<OLResponse>(QStringLiteral("device"), c.typed);
        q->addResponse(response);
        // The question cleans the object that was passed in, so the caller's own response shows
        // the reduced keys after the call.
        EXPECT_EQ(response->response(), QString::fromLatin1(c.stored)) << c.typed.toStdString() << " limit " << c.limit;
        // A response from which no key survives is still stored and still counts as one device.
        EXPECT_EQ(q->responseCount(), 1);
        EXPECT_EQ(q->responses().value(QStringLiteral("device"))->response(), response->response());
        // The text form stores the same keys without a response object, also over a
        // point response that the device held before.
        auto texts = question(c.answers, c.limit);
        // Goes straight into the response collection, past the question's cleaning, to give the
        // device a point response that the text must fully replace.
        texts->responses().insert(OLResponse(QStringLiteral("device"), OLPoint{0.5, 0.5}));
        texts->addResponse(QStringLiteral("device"), c.typed);
        EXPECT_EQ(texts->responses().value(QStringLiteral("device"))->response(), QString::fromLatin1(c.stored))
            << c.typed.toStdString() << " limit " << c.limit;
        EXPECT_FALSE(texts->responses().value(QStringLiteral("device"))->pointResponse());
        EXPECT_EQ(counts(*texts->results()), counts(*q->results()));
    }
}

// Follows one question through adding, replacing and clearing responses. The question counts
// devices, while its results count kept keys, and the two numbers agree in some steps by
// coincidence.
TEST(MultipleChoiceResponses, ResultsCountKeptKeys)
{
    auto q = question(4, 2);
    auto initial = q->results();
    EXPECT_EQ(counts(*initial), (QList<qint64>{0, 0, 0, 0}));
    // With no keys at all the results still report a total of 1, although every row is 0.
    EXPECT_EQ(initial->responseCount(), 1);

    q->addResponse(QStringLiteral("a"), QStringLiteral("1"));
    q->addResponse(QStringLiteral("b"), QStringLiteral("12"));
    q->addResponse(QStringLiteral("c"), QStringLiteral("x"));
    auto results = q->results();
    // The limit is 2, so device a adds to row 0, b adds to rows 0 and 1, and c typed no valid key:
    // 2, 1, 0, 0.
    EXPECT_EQ(counts(*results), (QList<qint64>{2, 1, 0, 0}));
    // This 3 is the sum of the rows, 2 + 1, whereas the 3 of the question below is the number of
    // devices, including c.
    EXPECT_EQ(results->responseCount(), 3);
    EXPECT_EQ(q->responseCount(), 3);
    EXPECT_FALSE(results->initial());
    QStringList bullets;
    for (const auto &row : results->results())
        bullets.append(row->bullet().value_or(QStringLiteral("-")));
    EXPECT_EQ(bullets, (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(results->results().at(0)->name(), QStringLiteral("Answer 1"));

    // A later response replaces the device's earlier one; clearing removes it.
    q->addResponse(QStringLiteral("b"), QStringLiteral("4"));
    EXPECT_EQ(counts(*q->results()), (QList<qint64>{1, 0, 0, 1}));
    q->clearResponse(QStringLiteral("b"));
    EXPECT_EQ(counts(*q->results()), (QList<qint64>{1, 0, 0, 0}));
    // Devices a and c both remain, but c holds no key, so the total is 1. This step tells a count
    // of keys from a count of devices.
    EXPECT_EQ(q->results()->responseCount(), 1);

    q->setCorrect(2, true);
    EXPECT_TRUE(q->results()->results().at(2)->isCorrect());
    // The initial results are sample data that ignore the stored responses: each answer gets a
    // count of 1, which makes the total 4 here.
    auto sample = q->initialResults();
    EXPECT_TRUE(sample->initial());
    EXPECT_EQ(sample->responseCount(), 4);
    EXPECT_EQ(counts(*sample), (QList<qint64>{1, 1, 1, 1}));
    EXPECT_EQ(sample->results().at(3)->bullet(), QStringLiteral("D"));
    // Without answers the sample total is 0, unlike results(), which reports 1 when nothing was
    // chosen.
    EXPECT_EQ(question(0)->initialResults()->responseCount(), 0);
    EXPECT_TRUE(question(0)->initialResults()->results().isEmpty());
}

// An answer keeps its correct flag and its value type apart, and both are read from the same
// element. The table shows which texts set which one and what is written back from the pair.
TEST(Answer, ValueTypeReadsAndWritesBack)
{
    struct Case {
        QString valueTypes;
        bool correct;
        std::optional<OLAnswerValueType> valueType;
        const char *written;
    };
    // Exactly 1 means correct and exactly 0 means no value; other numbers and unreadable texts,
    // including one with a leading blank, fall back to incorrect and are written as -1. In the
    // last case both elements take effect: the 1 sets the correct flag, the earlier 0 leaves
    // noValue in place, and noValue decides what is written.
    const Case cases[] = {
        {QStringLiteral("<valuetype>1</valuetype>"), true, std::nullopt, "1"},
        {QStringLiteral("<valuetype>-1</valuetype>"), false, std::nullopt, "-1"},
        {QStringLiteral("<valuetype>0</valuetype>"), false, OLAnswerValueType::noValue, "0"},
        {QStringLiteral("<valuetype>+1</valuetype>"), true, std::nullopt, "1"},
        {QStringLiteral("<valuetype>2</valuetype>"), false, std::nullopt, "-1"},
        {QStringLiteral("<valuetype> 1</valuetype>"), false, std::nullopt, "-1"},
        {QStringLiteral("<valuetype>yes</valuetype>"), false, std::nullopt, "-1"},
        {QStringLiteral("<valuetype>0</valuetype><valuetype>1</valuetype>"), true, OLAnswerValueType::noValue, "0"},
    };
    for (const Case &c : cases) {
        // The upper-case element name is accepted on reading and comes out in lower case, while
        // the guid keeps its mixed case.
        const QString xml = QStringLiteral("<ANSWER><guid>0123456789abcdef0123456789ABCDEF</guid>"
                                           "<answertext>Yes &amp; no</answertext>%1</ANSWER>")
                                .arg(c.valueTypes);
        OLAnswer answer(parse(xml));
        EXPECT_EQ(answer.guid(), QStringLiteral("0123456789abcdef0123456789ABCDEF"));
        EXPECT_EQ(answer.text(), QStringLiteral("Yes & no"));
        EXPECT_EQ(answer.correct(), c.correct) << c.valueTypes.toStdString();
        EXPECT_EQ(answer.valueType(), c.valueType) << c.valueTypes.toStdString();
        EXPECT_EQ(answer.xmlRepresentation()->toXmlString(),
                  QStringLiteral("<answer><guid>0123456789abcdef0123456789ABCDEF</guid><answertext>Yes &amp; no"
                                 "</answertext><valuetype>%1</valuetype></answer>")
                      .arg(QString::fromLatin1(c.written)));
    }
}

TEST(Answer, ReadingKeepsUnknownChildrenAndCopyingDoesNot)
{
    OLAnswer answer(parse(QStringLiteral("<answer><note a=\"1\"><b/></note><answertext>T</answertext></answer>")));
    // The element has no guid, so the answer makes one of 32 characters. The expected strings
    // below need this value because it differs between runs.
    const QString guid = answer.guid();
    EXPECT_EQ(guid.size(), 32);
    // The unknown note stood first in the input but is written after the known children, with its
    // attribute and content intact.
    EXPECT_EQ(answer.xmlRepresentation()->toXmlString(),
              QStringLiteral("<answer><guid>%1</guid><answertext>T</answertext><valuetype>-1</valuetype>"
                             "<note a=\"1\"><b/></note></answer>")
                  .arg(guid));
    auto copy = answer.copy();
    EXPECT_NE(copy.get(), &answer);
    // A copy keeps the identity of its source, so two answer objects with the same guid can exist
    // at once.
    EXPECT_EQ(copy->guid(), guid);
    EXPECT_EQ(copy->xmlRepresentation()->toXmlString(),
              QStringLiteral("<answer><guid>%1</guid><answertext>T</answertext><valuetype>-1</valuetype></answer>").arg(guid));
    // Another element name, or no guid, gives a new identity each time.
    EXPECT_NE(OLAnswer(parse(QStringLiteral("<choice><guid>X</guid></choice>"))).guid(), QStringLiteral("X"));
    EXPECT_NE(OLAnswer(parse(QStringLiteral("<answer><answertext>T</answertext></answer>"))).guid(), guid);
    // An answer built from text alone starts as incorrect.
    EXPECT_EQ(OLAnswer(QStringLiteral("New")).writtenValue(), -1);
}

// Both members are required, with a string and a real boolean; the string "true" does not pass.
// Unknown members are ignored, so "correct" cannot stand in for "isCorrect".
TEST(Answer, JsonFormIsTextAndIsCorrect)
{
    const std::pair<const char *, bool> cases[] = {
        {R"({"text":"Yes","isCorrect":true})", true},
        {R"({"text":"Yes","isCorrect":true,"guid":"x"})", true},
        {R"({"text":"Yes"})", false},
        {R"({"text":"Yes","correct":true})", false},
        {R"({"text":null,"isCorrect":true})", false},
        {R"({"text":1,"isCorrect":true})", false},
        {R"({"text":"Yes","isCorrect":"true"})", false},
    };
    for (const auto &[text, ok] : cases)
        EXPECT_EQ(OLAnswer::fromJson(json(QString::fromLatin1(text))) != nullptr, ok) << text;
    auto answer = OLAnswer::fromJson(json(QStringLiteral(R"({"text":"Yes","isCorrect":true})")));
    EXPECT_TRUE(answer->correct());
    // The members are written in this fixed order, and the guid is not part of the JSON form.
    EXPECT_EQ(OLJsonWriter::writeString(answer->toJson()), QStringLiteral("{\"text\":\"Yes\",\"isCorrect\":true}"));
}

TEST(MultipleChoiceXml, ReadsTenAnswersLimitsAndFlags)
{
    QString answers;
    // Twelve answers are two more than a question takes, so the reader has to cut the list. Answer
    // 2, at index 1, is the correct one.
    for (int i = 1; i <= 12; ++i)
        answers += answerXml(i, i == 2 ? "1" : "-1");
    struct Case {
        const char *limit;
        qint64 expected;
    };
    // A limit that is zero, negative or not a number is read as 1. This differs from
    // setResponseLimit, where the tests keep a 0 as it is.
    const Case limits[] = {{"0", 1}, {"-3", 1}, {"x", 1}, {"3", 3}, {"+2", 2}};
    for (const Case &c : limits) {
        const QString xml = QStringLiteral("<MultiChoice><questiontext>Q</questiontext><responselimit>%1</responselimit>"
                                           "<demographic>true</demographic><team>false</team><bulletstyle>7</bulletstyle>"
                                           "<answers>%2<foo/>text</answers><extra x=\"1\">e</extra></MultiChoice>")
                                .arg(QString::fromLatin1(c.limit), answers);
        OLMultipleChoiceQuestion q(parse(xml));
        EXPECT_EQ(q.responseLimit(), c.expected) << c.limit;
        // Stops the test on a mismatch, as the indexed reads further down need ten entries.
        ASSERT_EQ(q.answerCount(), 10);
        EXPECT_EQ(q.text(), QStringLiteral("Q"));
        EXPECT_TRUE(q.demographic());
        EXPECT_FALSE(q.team());
        EXPECT_EQ(q.bulletStyle(), 7);
        // options() hands out the base type, and the per-answer flags exist in the multiple-choice
        // options class, so the cast has to succeed before they can be checked.
        auto *options = dynamic_cast<OLMultipleChoiceQuestionOptions *>(q.options().get());
        ASSERT_TRUE(options);
        ASSERT_EQ(options->answerOptions().size(), 10);
        EXPECT_TRUE(options->answerOptions().at(1).isCorrect);
        EXPECT_FALSE(options->answerOptions().at(0).isCorrect);
        EXPECT_EQ(q.type(), OLQuestionType::multipleChoice);
        // A question read from XML refreshes at 2.0, while one decoded from JSON has 5.0, as the
        // JSON test checks.
        EXPECT_EQ(q.liveResultsInterval(), 2.0);
        EXPECT_FALSE(q.hasCountdownTimer());

        const OLXMLNodePtr written = q.xmlRepresentation();
        EXPECT_EQ(written->name(), QStringLiteral("multichoice"));
        const QStringList names = childNames(written);
        // Output follows a fixed order and not the input's: bulletstyle came after demographic and
        // is written before it. The false team flag is left out, and the unknown extra element
        // goes to the end.
        EXPECT_EQ(names.mid(names.indexOf(QStringLiteral("responselimit"))),
                  (QStringList{"responselimit", "bulletstyle", "demographic", "answers", "extra"}));
        const OLXMLNodePtr writtenAnswers = written->childNodes().at(names.indexOf(QStringLiteral("answers")));
        // Inside the answers element the foreign child and loose text are dropped, and the two
        // surplus answers are gone as well. Unknown children are kept at the question's own level.
        EXPECT_EQ(writtenAnswers->childNodes().size(), 10);
        EXPECT_EQ(written->childNodes().last()->toXmlString(), QStringLiteral("<extra x=\"1\">e</extra>"));
    }
}

// The shared default for the indicator applies to a question built from nothing. Once an element
// is read, the element decides, and leaving the indicator out means false even though the default
// is true.
TEST(MultipleChoiceXml, CorrectAnswerIndicatorsFollowTheElement)
{
    auto defaults = std::make_shared<OLQuestionDefaults>();
    defaults->setShowCorrectAnswerIndicators(true);
    OLQuestionDefaults::setSharedDefaults(defaults);
    OLMultipleChoiceQuestion plain;
    OLMultipleChoiceQuestion without(parse(QStringLiteral("<multichoice><questiontext>Q</questiontext></multichoice>")));
    OLMultipleChoiceQuestion with(
        parse(QStringLiteral("<multichoice><correctanswerindicator>True</correctanswerindicator></multichoice>")));
    OLPriorityRankingQuestion ranking(
        parse(QStringLiteral("<priorityranking><correctanswerindicator>True</correctanswerindicator></priorityranking>")));
    // The defaults are taken away before the first check, so the checks see what each question
    // took in while it was built.
    OLQuestionDefaults::setSharedDefaults(nullptr);
    EXPECT_TRUE(plain.correctAnswerIndicators());
    EXPECT_TRUE(plain.hasCorrectAnswerIndicator());
    EXPECT_FALSE(without.correctAnswerIndicators());
    EXPECT_TRUE(with.correctAnswerIndicators());
    EXPECT_TRUE(ranking.correctAnswerIndicators());
    EXPECT_TRUE(ranking.hasCorrectAnswerIndicator());

    with.setCorrectAnswerIndicators(false);
    // The indicator counts as present just when the flag is true, so clearing the flag removes it.
    EXPECT_FALSE(with.hasCorrectAnswerIndicator());
    // With options of another class the flags read false and setting them does nothing.
    with.setOptions(std::make_shared<OLQuestionOptions>());
    with.setCorrectAnswerIndicators(true);
    with.setUseBulletsOnChart(true);
    EXPECT_FALSE(with.correctAnswerIndicators());
    EXPECT_FALSE(with.hasCorrectAnswerIndicator());
    EXPECT_FALSE(with.useBulletsOnChart());
}

// A priority-ranking question behaves as a multiple-choice question in type and slide type and
// differs in its element name, which has to survive reading, writing and copying.
TEST(PriorityRanking, RoundTripsUnderItsOwnName)
{
    const QString xml =
        QStringLiteral("<priorityranking><guid>0123456789ABCDEF0123456789ABCDEF</guid><questiontext>Rank</questiontext>"
                       "<responselimit>3</responselimit><answers>%1%2%3</answers><kept/></priorityranking>")
            .arg(answerXml(1), answerXml(2), answerXml(3, "1"));
    OLPriorityRankingQuestion ranking(parse(xml));
    EXPECT_EQ(ranking.answerCount(), 3);
    EXPECT_EQ(ranking.responseLimit(), 3);
    EXPECT_EQ(ranking.type(), OLQuestionType::multipleChoice);
    EXPECT_EQ(ranking.slideType(), OLSlideType::multipleChoice);
    const QString written = ranking.xmlString();
    EXPECT_TRUE(written.contains(QStringLiteral("<priorityranking><guid>0123456789ABCDEF0123456789ABCDEF</guid>")));
    // The unknown kept element follows the answers, so it was carried through and not lost on the
    // way.
    EXPECT_TRUE(written.endsWith(QStringLiteral("</answers><kept/></priorityranking>")));
    auto again = OLXMLObject::fromXmlString<OLPriorityRankingQuestion>(written);
    // Equal text after a second reading shows that one pass already reaches a stable form.
    EXPECT_EQ(again->xmlString(), written);
    auto copy = again->copy();
    // copy() is declared with a more general type, so the cast checks that the copy is still a
    // ranking question. Otherwise it would be written under the wrong element name.
    EXPECT_TRUE(std::dynamic_pointer_cast<OLPriorityRankingQuestion>(copy));
    EXPECT_EQ(copy->xmlString(), written);
    // A multiple-choice reader takes no "priorityranking" element and the other way round.
    EXPECT_EQ(OLMultipleChoiceQuestion(parse(xml)).answerCount(), 0);
}

// Answers and answer options are two lists matched by index. Adding, removing and marking must
// change both or neither, or an answer would be shown with another one's correct flag.
TEST(MultipleChoiceEditing, AnswersAndOptionsStayParallel)
{
    auto q = question(10);
    // A plain pointer into the question's own options object; it stays valid because the test does
    // not replace the options.
    auto *options = dynamic_cast<OLMultipleChoiceQuestionOptions *>(q->options().get());
    ASSERT_TRUE(options);
    // A question that already has ten answers ignores an eleventh, and no option entry is added
    // for it either.
    q->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("eleventh")));
    EXPECT_EQ(q->answerCount(), 10);
    EXPECT_EQ(options->answerOptions().size(), 10);
    // The first index on each side of the range 0 to 9. Removing and marking do nothing there, and
    // answer() returns null.
    for (qint64 index : {qint64(-1), qint64(10)}) {
        q->removeAnswer(index);
        q->setCorrect(index, true);
        EXPECT_FALSE(q->answer(index));
    }
    EXPECT_EQ(q->answerCount(), 10);
    EXPECT_FALSE(q->hasCorrectAnswers());

    q->answer(4)->setValueType(OLAnswerValueType::noValue);
    // Marking an answer also clears noValue. If it stayed, the answer would be written as 0 and
    // its correct mark would be lost.
    q->setCorrect(4, true);
    EXPECT_FALSE(q->answer(4)->valueType());
    EXPECT_TRUE(options->answerOptions().at(4).isCorrect);
    EXPECT_TRUE(q->hasCorrectAnswers());
    q->removeAnswer(4);
    EXPECT_EQ(q->answerCount(), 9);
    EXPECT_EQ(options->answerOptions().size(), 9);
    // After the removal index 4 holds the former index 5, which was not correct. A true here would
    // mean that the option of the removed answer was left behind.
    EXPECT_FALSE(options->answerOptions().at(4).isCorrect);

    // An options list shorter than the answers (assigned by a caller) is left alone.
    options->answerOptions().clear();
    // Nine answers are left, so 8 is the last valid index: the answer is really marked and removed
    // while the options list stays empty.
    q->setCorrect(8, true);
    q->removeAnswer(8);
    EXPECT_EQ(q->answerCount(), 8);
    EXPECT_TRUE(options->answerOptions().isEmpty());

    // Turning multiple response on raises a limit of 1 or less to the number of answers, but to at
    // least 2, so one answer gives 2 and five give 5. A limit of 3 already allows several and
    // stays. Turning it off lowers 3 to 1 but leaves 0 alone.
    const std::tuple<int, qint64, bool, qint64> cases[] = {
        {1, 1, true, 2}, {5, 1, true, 5}, {5, 3, true, 3}, {5, 3, false, 1}, {5, 0, false, 0}, {5, -1, true, 5},
    };
    for (const auto &[answers, limit, multiple, expected] : cases) {
        auto m = question(answers, limit);
        m->setMultipleResponse(multiple);
        EXPECT_EQ(m->responseLimit(), expected) << answers << " " << limit << " " << multiple;
        // There is no separate flag: multiple response means a limit above 1.
        EXPECT_EQ(m->multipleResponse(), expected > 1);
    }
}

// A copy carries the settings and responses over, and later changes to it must not show in the
// original's answers or options.
TEST(MultipleChoiceEditing, CopiesAreDeep)
{
    auto q = question(3, 2);
    q->setBulletStyle(5);
    q->setTeam(true);
    q->addResponse(QStringLiteral("a"), QStringLiteral("12"));
    auto copy = q->copy();
    ASSERT_EQ(copy->answerCount(), 3);
    EXPECT_EQ(copy->responseLimit(), 2);
    EXPECT_EQ(copy->bulletStyle(), 5);
    EXPECT_TRUE(copy->team());
    EXPECT_EQ(copy->liveResultsInterval(), 2.0);
    // The copied response "12" still counts for the first two answers.
    EXPECT_EQ(counts(*copy->results()), (QList<qint64>{1, 1, 0}));
    copy->answer(0)->setText(QStringLiteral("renamed"));
    // Marking changes the answer and its option entry in the copy, so both places are checked in
    // the original below.
    copy->setCorrect(1, true);
    EXPECT_EQ(q->answer(0)->text(), QStringLiteral("Answer 1"));
    EXPECT_FALSE(q->answer(1)->correct());
    auto *options = dynamic_cast<OLMultipleChoiceQuestionOptions *>(q->options().get());
    EXPECT_FALSE(options->answerOptions().at(1).isCorrect);
    EXPECT_EQ(q->xmlString(), OLXMLObject::fromXmlString<OLMultipleChoiceQuestion>(q->xmlString())->xmlString());
}

TEST(MultipleChoiceJson, AnswersFromOutsideAreCutToTen)
{
    QStringList answers;
    // The one correct answer is the twelfth, which is beyond the ten that are kept.
    for (int i = 0; i < 12; ++i)
        answers.append(QStringLiteral("{\"text\":\"A%1\",\"isCorrect\":%2}").arg(i).arg(i == 11 ? "true" : "false"));
    auto q = OLMultipleChoiceQuestion::fromJson(
        json(QStringLiteral("{\"type\":\"MULTIPLE_CHOICE\",\"text\":\"Q\",\"answers\":[%1]}").arg(answers.join(u','))));
    ASSERT_TRUE(q);
    EXPECT_EQ(q->answerCount(), 10);
    EXPECT_EQ(q->type(), OLQuestionType::multipleChoice);
    EXPECT_EQ(q->liveResultsInterval(), 5.0);
    // Decoding from JSON leaves the question with options of another class, so flags that belong
    // to multiple-choice options read false.
    EXPECT_FALSE(dynamic_cast<OLMultipleChoiceQuestionOptions *>(q->options().get()));
    EXPECT_FALSE(q->useBulletsOnChart());
    // Key 0 picks the tenth answer, which is row 9, and it is valid because exactly ten answers
    // were kept.
    q->addResponse(QStringLiteral("d"), QStringLiteral("0"));
    EXPECT_EQ(q->results()->results().size(), 10);
    EXPECT_EQ(q->results()->results().at(9)->count(), 1);

    // The type comes from the JSON member and not from the class doing the decoding.
    EXPECT_EQ(OLMultipleChoiceQuestion::fromJson(json(QStringLiteral("{\"type\":\"SHORT_ANSWER\"}")))->type(),
              OLQuestionType::shortAnswer);
    // A null list counts as absent, while a list of the wrong kind, or a single answer without
    // isCorrect, makes the whole question fail to decode.
    EXPECT_TRUE(OLMultipleChoiceQuestion::fromJson(json(QStringLiteral("{\"answers\":null}"))));
    EXPECT_FALSE(OLMultipleChoiceQuestion::fromJson(json(QStringLiteral("{\"answers\":[{\"text\":\"x\"}]}"))));
    EXPECT_FALSE(OLMultipleChoiceQuestion::fromJson(json(QStringLiteral("{\"answers\":{}}"))));
    EXPECT_TRUE(OLPriorityRankingQuestion::fromJson(json(QStringLiteral("{}"))));
    // Answers are read from JSON but not written to it, so this form does not round-trip.
    EXPECT_EQ(OLJsonWriter::writeString(q->toJson())->contains(QStringLiteral("answers")), false);
}
