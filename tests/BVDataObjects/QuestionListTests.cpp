/*
 * Checks that question lists survive being written as XML and read again, and what becomes of
 * input that is wrong, damaged or unknown. Most tests build a list or a text, read it with
 * fromXmlString or fromXmlData, and compare the text written afterwards, since equal text stands
 * for equal content. Reading gives a list even when the document is refused: a default one without
 * questions. The helpers supply the fixed frame texts, a fixed date and one set of questions that
 * several tests share.
 */
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLPriorityRankingQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

#include "PointLocaleScope.h"
#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
// Written in one piece without white space, because it is compared character by character. The
// capital V of incorrectValue is part of the written form, although reading takes the name in
// other cases too.
const QString kDefaultTemplate =
    QStringLiteral("<questionlisttemplate><correctvalue>1</correctvalue><incorrectValue>0</incorrectValue>"
                   "<numberofquestions>1</numberofquestions><questiontype>1</questiontype><numberofchoices>4</numberofchoices>"
                   "<bulletstyle>2</bulletstyle><questionfont>Verdana</questionfont><questionfontsize>12</questionfontsize>"
                   "<answerfont>Verdana</answerfont><answerfontsize>12</answerfontsize><showresults>True</showresults>"
                   "<correctanswerindicator>False</correctanswerindicator><countdowntimer>False</countdowntimer>"
                   "<countdowntime>30</countdowntime><responsegrid>0</responsegrid></questionlisttemplate>");

// Five minutes past midnight, with a one-digit month and day: the written form has to be 1/2/2026
// 12:05:09 AM, which shows the hour 0 turned into 12 and no padding of the date.
QDateTime fixedDate() { return QDateTime(QDate(2026, 1, 2), QTime(0, 5, 9)); }

// A question of each kind with every field that its element carries set away from its
// default, decimals included.
QList<std::shared_ptr<OLQuestion>> questionsOfEveryKind()
{
    // The order and the count matter to the callers: they expect seven questions and cast those at
    // positions 0, 1, 2, 5 and 6 to their kinds.
    QList<std::shared_ptr<OLQuestion>> questions;

    auto multipleChoice = std::make_shared<OLMultipleChoiceQuestion>();
    multipleChoice->setText(QStringLiteral("Which & why <now>?"));
    multipleChoice->setResponseLimit(2);
    multipleChoice->setDemographic(true);
    multipleChoice->setAnonymous(true);
    multipleChoice->setCountdownTime(45);
    multipleChoice->setHasCountdownTimer(true);
    multipleChoice->setIncorrectPoints(-0.5);
    // Sets the points through the XML element with four decimals instead of through a number, so
    // that the stored 1.125 can later be told from the 1.13 that correctPoints gives.
    multipleChoice->setBaseProperties(OLXMLNode::element(QStringLiteral("correctvalue"), OLXMLObject::decimalString(1.125, 4)));
    // The answers have to be there before the lines below, which mark two of them by index.
    for (const char *text : {"Yes", "No", "Maybe"})
        multipleChoice->addAnswer(std::make_shared<OLAnswer>(QString::fromUtf8(text)));
    multipleChoice->setCorrect(1, true);
    multipleChoice->answer(2)->setValueType(OLAnswerValueType::noValue);
    questions.append(multipleChoice);

    auto ranking = std::make_shared<OLPriorityRankingQuestion>();
    ranking->setText(QStringLiteral("Rank"));
    ranking->setReadOnly(true);
    ranking->addAnswer(std::make_shared<OLAnswer>(QStringLiteral("First")));
    questions.append(ranking);

    auto shortAnswer = std::make_shared<OLShortAnswerQuestion>();
    shortAnswer->setText(QStringLiteral("Name a city"));
    // Blanks around a keyword and an empty keyword are the ones a careless reader or writer would
    // lose.
    shortAnswer->setKeywords({QStringLiteral("Paris"), QStringLiteral(" spaced "), QString()});
    shortAnswer->setCaseSensitive(true);
    shortAnswer->setCorrectPoints(2.5);
    questions.append(shortAnswer);

    auto wordCloud = std::make_shared<OLShortAnswerQuestion>();
    wordCloud->setWordCloud(true);
    // The literal is split because the e after \x9f is a hex digit too and would be taken into the
    // escape. The last four bytes are one character outside the basic plane, a surrogate pair in a
    // QString.
    wordCloud->setText(QString::fromUtf8("Stra\xc3\x9f"
                                         "e \xf0\x9f\x98\x80"));
    questions.append(wordCloud);

    auto value = std::make_shared<OLNumericResponseQuestion>();
    value->setNumericScoringMethod(OLNumericScoringMethod::value);
    value->setCorrectValue(3.14159);
    questions.append(value);

    auto range = std::make_shared<OLNumericResponseQuestion>();
    range->setNumericScoringMethod(OLNumericScoringMethod::range);
    range->setMinValue(-2.5);
    // Four decimals and a value above a thousand, so that a decimal comma or a grouping mark of
    // the German locale would matter.
    range->setMaxValue(1234.0625);
    questions.append(range);

    auto hotSpot = std::make_shared<OLHotSpotQuestion>();
    hotSpot->setText(QStringLiteral("Where?"));
    hotSpot->image()->setPath(QStringLiteral("/tmp/hotspot.jpeg"));
    hotSpot->image()->setSize(QSizeF(640, 480));
    auto group = std::make_shared<OLHotSpotGroup>();
    group->setValueType(OLAnswerValueType::correct);
    group->setValue(0.75);
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    // Four different numbers, so that two sides mixed up in reading would change the text written
    // afterwards.
    shape->setLeft(0.25);
    shape->setTop(0.5);
    shape->setRight(0.125);
    shape->setBottom(1);
    group->setShapes({shape});
    hotSpot->hotSpotAreas()->setGroups({group});
    questions.append(hotSpot);

    return questions;
}

// Names the direct children in order and does not go deeper. A node that is no element appears as
// # and its data, so the comment <!-- c --> becomes "# c " with its blanks.
QStringList childNames(const OLXMLNodePtr &element)
{
    QStringList names;
    for (const OLXMLNodePtr &child : element->childNodes())
        names.append(child->isElement() ? child->name() : QStringLiteral("#") + child->data());
    return names;
}

} // namespace

// Reading has no failure result to test for: an empty text, text that is not XML, another root
// element and a list without content all give a usable list with a new guid, the present date and
// the default template.
TEST(QuestionList, TextThatIsNoListGivesTheDefaultList)
{
    // Thirty-two upper-case hex digits without hyphens, the form in which guids are written.
    static const QRegularExpression unhyphenated(QStringLiteral("^[0-9A-F]{32}$"));
    const QString texts[] = {
        QString(),
        QStringLiteral("not xml"),
        QStringLiteral("<questions><multichoice/></questions>"),
        QStringLiteral("<questionlist/>"),
    };
    for (const QString &text : texts) {
        // One second earlier, so that a date cut to whole seconds would not seem to lie before the
        // start.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        auto list = OLXMLObject::fromXmlString<OLQuestionList>(text);
        EXPECT_TRUE(list->questions().isEmpty());
        EXPECT_TRUE(unhyphenated.match(list->guid()).hasMatch());
        EXPECT_TRUE(list->questionListDescription().isEmpty());
        EXPECT_GE(list->date(), before);
        EXPECT_EQ(list->questionListTemplate()->xmlRepresentation()->toXmlString(), kDefaultTemplate);
        // The third text holds a question under the wrong root; nothing of it may get into the new
        // list as an unknown child.
        EXPECT_FALSE(list->xmlString().contains(QStringLiteral("multichoice")));
    }
}

TEST(QuestionList, WritesTheDocumentFrame)
{
    PointLocaleScope scope(PointLocaleScope::english());
    OLQuestionList list;
    list.setGuid(QStringLiteral("AAAABBBBCCCCDDDDEEEEFFFF00001111"));
    list.setDate(fixedDate());
    auto question = std::make_shared<OLMultipleChoiceQuestion>();
    // Given in lower case with hyphens and expected in upper case without them, whereas the repoll
    // guid and the source id are expected as they were set.
    question->setGuid(QStringLiteral("01234567-89ab-cdef-0123-456789abcdef"));
    question->setRepollGuid(QStringLiteral("R"));
    question->setSourceId(QStringLiteral("S"));
    question->setText(QStringLiteral("Q"));
    auto answer = std::make_shared<OLAnswer>(QStringLiteral("Yes"));
    answer->setGuid(QStringLiteral("A1"));
    // Shows up in the text as valuetype 1.
    answer->setCorrect(true);
    question->addAnswer(answer);
    // questions() gives access to the list's own container, so appending here changes the list
    // itself.
    list.questions().append(question);

    // Fixes the order of the elements as well as their content: an element that is moved, added or
    // dropped breaks the comparison.
    const QString expected =
        kDeclaration
        + QStringLiteral("<questionlist><properties><guid>AAAABBBBCCCCDDDDEEEEFFFF00001111</guid>"
                         "<date>1/2/2026 12:05:09 AM</date></properties>")
        + kDefaultTemplate
        + QStringLiteral("<questions><multichoice><guid>0123456789ABCDEF0123456789ABCDEF</guid><repollguid>R</repollguid>"
                         "<sourceid>S</sourceid><questiontext>Q</questiontext><responsegrid>0</responsegrid>"
                         "<showresults>False</showresults><countdowntime>10</countdowntime><correctvalue>1</correctvalue>"
                         "<incorrectvalue>0</incorrectvalue><responselimit>1</responselimit><bulletstyle>2</bulletstyle>"
                         "<answers><answer><guid>A1</guid><answertext>Yes</answertext><valuetype>1</valuetype></answer>"
                         "</answers></multichoice></questions></questionlist>");
    EXPECT_EQ(list.xmlString(), expected);

    // The same text is then used as input, which ties the reader to this exact form and not just
    // to whatever the writer happens to produce.
    auto read = OLXMLObject::fromXmlString<OLQuestionList>(expected);
    ASSERT_EQ(read->questions().size(), 1);
    EXPECT_EQ(read->date(), fixedDate());
    EXPECT_EQ(read->xmlString(), expected);

    // Without questions the element stays, as <questions/>, and a description goes before the
    // date. The first part had none set and so has no description element at all.
    list.questions().clear();
    list.setQuestionListDescription(QStringLiteral("About"));
    const QString empty = list.xmlString();
    EXPECT_TRUE(empty.contains(QStringLiteral("<description>About</description><date>")));
    EXPECT_TRUE(empty.endsWith(QStringLiteral("<questions/></questionlist>")));
    EXPECT_EQ(OLXMLObject::fromXmlString<OLQuestionList>(empty)->xmlString(), empty);
}

// Compares texts, so a field that gets lost on the way is noticed only because the shared
// questions set it away from its default.
TEST(QuestionList, EveryKindWrittenReadsBackAndWritesTheSameText)
{
    for (const QLocale &locale : {PointLocaleScope::english(), PointLocaleScope::german()}) {
        // Lasts for the whole round, so that writing, reading and copying happen under the same
        // locale.
        PointLocaleScope scope(locale);
        OLQuestionList list;
        list.setQuestionListDescription(QStringLiteral("All kinds"));
        list.setQuestions(questionsOfEveryKind());
        const QString written = list.xmlString();

        auto read = OLXMLObject::fromXmlString<OLQuestionList>(written);
        ASSERT_EQ(read->questions().size(), 7) << written.toStdString();
        EXPECT_EQ(read->xmlString(), written) << locale.name().toStdString();
        // Each question also copies to the same element.
        for (qsizetype i = 0; i < read->questions().size(); ++i) {
            const auto &question = read->questions().at(i);
            // The copy of the question that was read is held against the original one, so a loss
            // in either reading or copying shows.
            EXPECT_EQ(question->copy()->xmlRepresentation()->toXmlString(),
                      list.questions().at(i)->xmlRepresentation()->toXmlString())
                << locale.name().toStdString() << " question " << i;
        }

        // Only looks at the question; the list that was read still owns it.
        const auto *multipleChoice = dynamic_cast<OLMultipleChoiceQuestion *>(read->questions().at(0).get());
        ASSERT_TRUE(multipleChoice);
        // The rounded value has no exact binary form, hence the comparison with a tolerance. 1.125
        // and -0.5 have one, so the next lines compare them exactly.
        EXPECT_DOUBLE_EQ(multipleChoice->correctPoints(), 1.13);
        EXPECT_EQ(multipleChoice->correctPointValue(), 1.125);
        EXPECT_EQ(multipleChoice->incorrectPoints(), -0.5);
        EXPECT_TRUE(std::dynamic_pointer_cast<OLPriorityRankingQuestion>(read->questions().at(1)));
        EXPECT_TRUE(std::dynamic_pointer_cast<OLShortAnswerQuestion>(read->questions().at(2)));
        EXPECT_TRUE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(read->questions().at(5)));
        EXPECT_TRUE(std::dynamic_pointer_cast<OLHotSpotQuestion>(read->questions().at(6)));
    }
}

// Damage may cost content, even the whole list. What is asked for is that nothing crashes and that
// the result is stable: once read and written, another round gives the same text.
TEST(QuestionList, DamagedDocumentsNeverCrashAndWhatIsReadWritesStably)
{
    OLQuestionList list;
    list.setQuestions(questionsOfEveryKind());
    const QByteArray document = list.xmlData();
    // The first reading may drop or replace anything; its written text is the reference, not the
    // damaged input.
    auto check = [](const QByteArray &bytes) {
        auto read = OLXMLObject::fromXmlData<OLQuestionList>(bytes);
        const QString written = read->xmlString();
        EXPECT_EQ(OLXMLObject::fromXmlString<OLQuestionList>(written)->xmlString(), written);
    };
    // Starts with no bytes at all and grows by three, so the cuts fall inside tags, values and
    // multi-byte characters alike.
    for (qsizetype length = 0; length < document.size(); length += 3)
        check(document.left(length));
    // Single damaged bytes inside the questions: a tag name, a closing bracket, a quote.
    for (qsizetype at = document.indexOf("<questions>"); at < document.size(); at += 41) {
        // Two of these open or close a tag, one ends an attribute value, one begins an entity, one
        // is an ordinary letter, and the zero byte is not allowed in XML.
        for (char replacement : {'<', '>', '"', '&', 'x', '\0'}) {
            // A fresh copy each time, so that exactly one byte differs from the good document.
            QByteArray damaged = document;
            damaged[at] = replacement;
            check(damaged);
        }
    }
}

TEST(QuestionList, AListReadFromAFileAlwaysReadsBackAfterItIsWritten)
{
    // Unknown children are written back as read, so their names must be ones XML can
    // carry: a control character at the end of an attribute name (which Qt's reader
    // takes) refuses the document instead of writing one that cannot be read.
    OLQuestionList list;
    list.setQuestions(questionsOfEveryKind());
    const QString good = list.xmlString();
    // The opening tag behind which the unknown child goes, not the unknown child itself.
    const QString unknown = QStringLiteral("<questions>");
    for (const QString &child : {QStringLiteral("<future b=\"1\" c=\"2\"/>"),
                                 QStringLiteral("<future b") + QChar(0x01) + QStringLiteral("=\"1\" b=\"2\"/>")}) {
        SCOPED_TRACE(child.toStdString());
        QString document = good;
        // Puts the child first among the questions, ahead of the known ones.
        document.insert(document.indexOf(unknown) + unknown.size(), child);
        auto read = OLXMLObject::fromXmlString<OLQuestionList>(document);
        const QString written = read->xmlString();
        auto reread = OLXMLObject::fromXmlString<OLQuestionList>(written);
        // Compared with the first reading and not with seven, because the document with the
        // control character is refused and then gives a list without questions.
        EXPECT_EQ(reread->questions().size(), read->questions().size());
        EXPECT_EQ(reread->xmlString(), written);
    }
}

// Within each element the known children are written first, in their fixed order, and the unknown
// ones follow in the order they were read. A child counts as unknown by its place too: a
// description directly under the root is not the list's description.
TEST(QuestionList, UnknownChildrenComeBackAfterTheKnownOnes)
{
    // The root's name is in mixed case, the children are out of order, and there are two questions
    // elements, of which the second holds the numeric question.
    const QString document = kDeclaration
                             + QStringLiteral("<QuestionList><future>f</future><properties><!-- c --><guid>G</guid><x a=\"1\"/>"
                                              "<date>1/2/2026 12:05:09 AM</date></properties><questions><!-- dropped -->"
                                              "<essay><prompt>p</prompt></essay><multichoice><questiontext>Q</questiontext>"
                                              "<futureflag>True</futureflag><answers/></multichoice></questions>"
                                              "<questions><numeric><acceptablevalue>2</acceptablevalue></numeric></questions>"
                                              "<description>not here</description></QuestionList>");
    auto list = OLXMLObject::fromXmlString<OLQuestionList>(document);
    EXPECT_EQ(list->guid(), QStringLiteral("G"));
    // The essay is no known kind, so it is kept as XML but not counted; the two questions come
    // from the two questions elements.
    ASSERT_EQ(list->questions().size(), 2);
    EXPECT_TRUE(std::dynamic_pointer_cast<OLNumericResponseQuestion>(list->questions().at(1)));

    const OLXMLNodePtr root = list->xmlRepresentation();
    // Future stood first and now comes after the known ones. The template was not in the document
    // and is written with its defaults.
    EXPECT_EQ(childNames(root), (QStringList{"properties", "questionlisttemplate", "questions", "future", "description"}));
    // The comment in the properties is kept like an unknown element, behind the date.
    EXPECT_EQ(childNames(root->childNodes().at(0)), (QStringList{"guid", "date", "# c ", "x"}));
    const OLXMLNodePtr questions = root->childNodes().at(2);
    // Both questions elements have become one, with the essay behind the questions although it was
    // read first. The comment that stood here is gone, unlike the one in the properties.
    EXPECT_EQ(childNames(questions), (QStringList{"multichoice", "numeric", "essay"}));
    EXPECT_EQ(questions->childNodes().last()->toXmlString(), QStringLiteral("<essay><prompt>p</prompt></essay>"));
    const OLXMLNodePtr multipleChoice = questions->childNodes().at(0);
    EXPECT_EQ(multipleChoice->childNodes().last()->toXmlString(), QStringLiteral("<futureflag>True</futureflag>"));

    // A date without its AM/PM marker is not read.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    auto undated = OLXMLObject::fromXmlString<OLQuestionList>(
        QStringLiteral("<questionlist><properties><date>1/2/2026 12:05:09</date><description/></properties>"
                       "</questionlist>"));
    // The unread date is replaced by the time of reading, not by an empty date.
    EXPECT_GE(undated->date(), before);
    // A description without text counts as none and is not written back.
    EXPECT_FALSE(undated->xmlString().contains(QStringLiteral("description")));
}

// The template keeps its values as texts and does not check them, so a countdown time of "abc" is
// read and written as it stands. Names match in any case and are written in the fixed spelling.
TEST(QuestionListTemplate, HoldsItsTextsAsRead)
{
    OLQuestionListTemplate defaults;
    EXPECT_EQ(defaults.xmlRepresentation()->toXmlString(), kDefaultTemplate);

    OLQuestionListTemplate read(OLXMLNode::parseDocument(
        QByteArrayLiteral("<QuestionListTemplate><NUMBEROFCHOICES>6</NUMBEROFCHOICES><incorrectvalue>-1</incorrectvalue>"
                          "<countdowntime>abc</countdowntime><unknown><deep/></unknown><questionfont/><name>Mine</name>"
                          "<countdowntime>abc</countdowntime></QuestionListTemplate>")));
    EXPECT_EQ(read.answerCount(), QStringLiteral("6"));
    EXPECT_EQ(read.incorrectPointValue(), QStringLiteral("-1"));
    // An element that is there but empty replaces the default font with an empty text; only a
    // missing element leaves the default.
    EXPECT_EQ(read.questionFont(), QString());
    const QString written = read.xmlRepresentation()->toXmlString();
    // The name comes first and is absent from the default text, where none is set. The lower-case
    // incorrectvalue that was read comes out as incorrectValue.
    EXPECT_TRUE(written.startsWith(QStringLiteral("<questionlisttemplate><name>Mine</name><correctvalue>1</correctvalue>"
                                                  "<incorrectValue>-1</incorrectValue>")));
    EXPECT_TRUE(written.contains(QStringLiteral("<numberofchoices>6</numberofchoices>")));
    EXPECT_TRUE(written.contains(QStringLiteral("<questionfont/>")));
    // The repeated countdown time does not return as an unknown child at the end; only the unknown
    // element does, with what is inside it.
    EXPECT_TRUE(written.endsWith(
        QStringLiteral("<countdowntime>abc</countdowntime><responsegrid>0</responsegrid><unknown><deep/></unknown>"
                       "</questionlisttemplate>")));
    EXPECT_EQ(read.copy()->xmlRepresentation()->toXmlString(), written);

    // An element without children gives the same template as no element at all.
    OLQuestionListTemplate childless(OLXMLNode::element(QStringLiteral("questionlisttemplate")));
    EXPECT_EQ(childless.xmlRepresentation()->toXmlString(), kDefaultTemplate);
}

// Two things are checked together: that a document type is refused, and that this happens before
// the declarations in it cost any time.
TEST(QuestionList, ADocumentTypeDeclarationIsRefusedAtOnce)
{
    // 200,000 default attributes declared for the root: Qt's reader would expand them all
    // before any limit is checked. Question lists never carry a DTD.
    QByteArray dtd = "<?xml version=\"1.0\"?><!DOCTYPE questionlist [<!ATTLIST questionlist";
    for (int i = 0; i < 200000; ++i)
        dtd += " a" + QByteArray::number(i) + " CDATA \"v\"";
    dtd += ">]><questionlist><properties><guid>G</guid></properties><questions><shortanswer/></questions></questionlist>";
    // About 3.5 million bytes, which has to stay below the size limit, or the refusal would say
    // nothing about the document type.
    ASSERT_LT(dtd.size(), OLXMLLimits().maxDocumentBytes);

    auto logger = std::make_shared<RecordingLogger>();
    // Kept to be put back, since the logger is shared by the whole program. No ASSERT stands
    // between the exchange and the restoring, because a failing one would leave the function with
    // the recording logger in place.
    auto previous = OLLogger::sharedLogger();
    OLLogger::setSharedLogger(logger);
    QElapsedTimer timer;
    timer.start();
    QString error;
    EXPECT_FALSE(OLXMLNode::parseDocument(dtd, OLXMLLimits(), &error));
    const auto list = OLXMLObject::fromXmlData<OLQuestionList>(dtd);
    // Covers both readings, the direct one and the one through the list, and is taken before
    // anything is checked.
    const qint64 elapsed = timer.elapsed();
    OLLogger::setSharedLogger(previous);

    EXPECT_LT(elapsed, 1000);
    EXPECT_TRUE(error.contains(QStringLiteral("document type declaration"))) << error.toStdString();
    EXPECT_TRUE(list->questions().isEmpty());
    // The document's guid must not get through: the list is a default one with a guid of its own.
    EXPECT_NE(list->guid(), QStringLiteral("G"));
    // The refusal gives the caller of fromXmlData no error, so the log is where it can be seen.
    const auto line = logger->find(QStringLiteral("XML refused"));
    ASSERT_TRUE(line);
    EXPECT_EQ(line->level, OLLogLevel::error);
    EXPECT_TRUE(line->message.contains(QStringLiteral("(DTD)"))) << line->message.toStdString();

    // An internal subset with nothing in it, and one behind a comment, are refused the same way.
    for (const QByteArray &other : {QByteArray("<!DOCTYPE questionlist><questionlist/>"),
                                    QByteArray("<!-- note --><!DOCTYPE questionlist []><questionlist/>")}) {
        // Emptied first, or the message of the document before would satisfy the check.
        error.clear();
        EXPECT_FALSE(OLXMLNode::parseDocument(other, OLXMLLimits(), &error)) << other.constData();
        EXPECT_TRUE(error.contains(QStringLiteral("DTD"))) << other.constData();
    }
}
