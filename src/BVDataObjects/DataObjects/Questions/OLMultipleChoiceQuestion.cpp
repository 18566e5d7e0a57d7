/*
 * Runs a question whose answers, ten at most, are each chosen by one keypad digit. It is built
 * from defaults, from an XML element or from JSON, and is written back as XML. Incoming responses
 * are first reduced to their kept keys, and results() later tallies those stored texts against the
 * answers. The answers and the options' list of answer options are meant to stay parallel, so the
 * methods that add, remove or mark an answer update both. Reading XML needs the options in place
 * before the answers, because each answer read also appends its option.
 */
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"

#include <QTextBoundaryFinder>

#include <array>
#include <vector>

namespace {

// The constructor looks for this element name and xmlRepresentation() writes it, so a saved
// question is recognised when it is read again.
const QString kMultipleChoiceElement = QStringLiteral("multichoice");

// The answer index a keypad key chooses: "1" to "9" the first nine, "0" the tenth; -1 for
// anything that is not an ASCII digit (QChar::isDigit would take other scripts' digits).
int answerIndexForKey(char16_t key)
{
    if (key < u'0' || key > u'9')
        return -1;
    return key == u'0' ? 9 : key - u'1';
}

// Calls key(index) for every character of the text, in order, with the answer index of a
// character that is one ASCII digit, else -1. A character is what a reader sees as one:
// a digit with a combining mark or the keycap sign is a different character and no key.
template <typename Fn>
void forEachCharacter(const QString &text, Fn key)
{
    // Pure ASCII text, the usual case, is walked directly and needs no boundary finder. An empty
    // text also takes this path and makes no call.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        // Every ASCII character stands alone but CR LF, which is one character and no digit.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            // Skipping the line feed makes the pair report once. c still holds the carriage
            // return, so the call gets -1.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            key(answerIndexForKey(c));
        }
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // toNextBoundary() returns -1 after the last character, which is not above start and so ends
    // the loop.
    for (qsizetype end = finder.toNextBoundary(); end > start; end = finder.toNextBoundary()) {
        // Only a character of a single UTF-16 unit can be a key. "1" followed by a combining mark
        // spans two units and gives -1, although its first unit is a digit.
        key(end - start == 1 ? answerIndexForKey(text.at(start).unicode()) : -1);
        start = end;
    }
}

// The kept keys of one response. The texts of one and two keys (nearly every response)
// come from tables made once, so a hundred thousand stored responses hold no text of
// their own and a tally reads the same few texts over and over.
const QString kSingleKeys[kMaxAnswerCount] = {
    QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5"),
    QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("0")};

// The text must hold accepted digits only: any other character would give index -1 and reach
// outside the tables.
QString keptKeysText(QStringView kept)
{
    const QString (&single)[kMaxAnswerCount] = kSingleKeys;
    static const std::array<QString, kMaxAnswerCount *kMaxAnswerCount> pairs = [] {
        std::array<QString, kMaxAnswerCount * kMaxAnswerCount> texts;
        for (int first = 0; first < kMaxAnswerCount; ++first)
            for (int second = 0; second < kMaxAnswerCount; ++second)
                texts[size_t(first * kMaxAnswerCount + second)] = single[first] + single[second];
        return texts;
    }();
    if (kept.isEmpty())
        return QString();
    if (kept.size() == 1)
        return single[answerIndexForKey(kept.front().unicode())];
    // The pair table is laid out by first key, then second. "30" has the indexes 2 and 9, so its
    // text is at 2 * 10 + 9 = 29.
    if (kept.size() == 2)
        return pairs[size_t(answerIndexForKey(kept[0].unicode()) * kMaxAnswerCount + answerIndexForKey(kept[1].unicode()))];
    return kept.toString();
}

} // namespace

// The position in this list is the answer index, so the order must not change. The list is built
// on the first call and shared by later ones.
const QStringList &bullets()
{
    static const QStringList list = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                                     QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H"),
                                     QStringLiteral("I"), QStringLiteral("J")};
    return list;
}

// Here the indicator flag goes from the options' default to the question; when reading XML it goes
// the other way, through takeIndicatorsFromElement().
OLMultipleChoiceQuestion::OLMultipleChoiceQuestion()
{
    setUpKind(true);
    auto *options = multipleChoiceOptions();
    setHasCorrectAnswerIndicator(options && options->correctAnswerIndicators());
}

OLMultipleChoiceQuestion::OLMultipleChoiceQuestion(const OLXMLNodePtr &node) : OLQuestion(node)
{
    // The order matters: the options must exist before the children are read, since answers append
    // to them, and the indicator flag can be handed to the options only once the children have had
    // their chance to set it.
    setUpKind(false);
    if (node && node->isElement() && node->nameIs(kMultipleChoiceElement) && node->hasChildNodes())
        readChildren(node, kMultipleChoiceElement);
    takeIndicatorsFromElement();
}

// Leaves setUpKind() out, so a question made this way is complete only after fromJson() has
// decoded its fields.
OLMultipleChoiceQuestion::OLMultipleChoiceQuestion(DecodingTag tag) : OLQuestion(tag) {}

OLMultipleChoiceQuestion::~OLMultipleChoiceQuestion() = default;

// Installs fresh options and so replaces those set before. With false the countdown timer starts
// switched off instead of keeping the options' default, as the XML constructor wants.
void OLMultipleChoiceQuestion::setUpKind(bool countdownFromDefaults)
{
    setType(OLQuestionType::multipleChoice);
    auto options = std::make_shared<OLMultipleChoiceQuestionOptions>();
    if (!countdownFromDefaults)
        options->setHasCountdownTimer(false);
    setOptions(options);
    setLiveResultsInterval(2.0);
}

void OLMultipleChoiceQuestion::readChildren(const OLXMLNodePtr &element, const QString &parentName)
{
    for (const OLXMLNodePtr &child : element->childNodes()) {
        // Nodes that are not elements, and elements that no reader claims, are stored with the
        // parent's name instead of being dropped.
        if (!child->isElement() || !setMultipleChoiceProperties(child))
            storeUnknownElement(child, parentName);
    }
}

void OLMultipleChoiceQuestion::takeIndicatorsFromElement()
{
    if (auto *options = multipleChoiceOptions())
        options->setCorrectAnswerIndicators(hasCorrectAnswerIndicator());
}

std::shared_ptr<OLMultipleChoiceQuestion> OLMultipleChoiceQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLMultipleChoiceQuestion>(DecodingTag{});
    if (!question->decodeMultipleChoiceFields(json))
        return nullptr;
    return question;
}

// Missing or null answers count as an empty list and succeed. A value that is not an array, or a
// single answer that cannot be decoded, fails the whole question, and fromJson() then returns
// null.
bool OLMultipleChoiceQuestion::decodeMultipleChoiceFields(const OLJsonValue &json)
{
    if (!decodeBaseFields(json))
        return false;
    const OLJsonValue *answers = json.objectValue()->value(QStringLiteral("answers"));
    if (!answers || answers->isNull())
        return true;
    const OLJsonArray *array = answers->arrayValue();
    if (!array)
        return false;
    for (const OLJsonValue &element : *array) {
        std::shared_ptr<OLAnswer> answer = OLAnswer::fromJson(element);
        // This check comes before the limit, so a malformed eleventh answer still fails the
        // decoding although a good one would only be dropped.
        if (!answer)
            return false;
        // The results have a bullet for ten answers only: answers from outside beyond the
        // tenth are dropped.
        if (m_answers.size() < kMaxAnswerCount)
            m_answers.append(answer);
    }
    return true;
}

std::shared_ptr<OLMultipleChoiceQuestion> OLMultipleChoiceQuestion::copy() const
{
    return std::static_pointer_cast<OLMultipleChoiceQuestion>(OLXMLObject::copy());
}

std::shared_ptr<OLXMLObject> OLMultipleChoiceQuestion::makeEmpty() const { return std::make_shared<OLMultipleChoiceQuestion>(); }

// The target must be an OLMultipleChoiceQuestion, as makeEmpty() creates, because the cast is not
// checked. Answers are copied one by one, so marking an answer in the copy does not change the
// original's.
void OLMultipleChoiceQuestion::copyFields(OLXMLObject &target) const
{
    OLQuestion::copyFields(target);
    auto &copy = static_cast<OLMultipleChoiceQuestion &>(target);
    copy.m_answers.clear();
    copy.m_answers.reserve(m_answers.size());
    for (const std::shared_ptr<OLAnswer> &answer : m_answers)
        copy.m_answers.append(answer->copy());
    copy.m_responseLimit = m_responseLimit;
    copy.m_bulletStyle = m_bulletStyle;
    copy.m_demographic = m_demographic;
    copy.m_team = m_team;
}

// Null when the options are unset or of another kind, so callers test the result. The pointer is
// borrowed: the question's options keep ownership.
OLMultipleChoiceQuestionOptions *OLMultipleChoiceQuestion::multipleChoiceOptions() const
{
    return dynamic_cast<OLMultipleChoiceQuestionOptions *>(options().get());
}

bool OLMultipleChoiceQuestion::useBulletsOnChart() const
{
    const auto *options = multipleChoiceOptions();
    return options && options->useBulletsOnChart();
}

void OLMultipleChoiceQuestion::setUseBulletsOnChart(bool value)
{
    if (auto *options = multipleChoiceOptions())
        options->setUseBulletsOnChart(value);
}

bool OLMultipleChoiceQuestion::correctAnswerIndicators() const
{
    const auto *options = multipleChoiceOptions();
    return options && options->correctAnswerIndicators();
}

void OLMultipleChoiceQuestion::setCorrectAnswerIndicators(bool value)
{
    // Without multiple-choice options nothing changes at all, which keeps the question's flag from
    // departing from the options' flag.
    auto *options = multipleChoiceOptions();
    if (!options)
        return;
    options->setCorrectAnswerIndicators(value);
    setHasCorrectAnswerIndicator(value);
}

void OLMultipleChoiceQuestion::setMultipleResponse(bool value)
{
    // Turning it on raises a limit of 1 or less to the number of answers, but at least 2: five
    // answers give 5, none give 2. A limit already above 1, say 3, is kept.
    if (value) {
        if (m_responseLimit <= 1)
            m_responseLimit = answerCount() >= 2 ? answerCount() : 2;
    } else if (m_responseLimit > 1) {
        m_responseLimit = 1;
    }
}

// True means the element was claimed, even if its number could not be parsed and the old value
// stays; false lets readChildren() store it as unknown. Names not handled here go to the base
// question.
bool OLMultipleChoiceQuestion::setMultipleChoiceProperties(const OLXMLNodePtr &element)
{
    if (!element || !element->hasName())
        return false;
    if (element->nameIs(QStringLiteral("answers"))) {
        auto *options = multipleChoiceOptions();
        for (const OLXMLNodePtr &child : element->childNodes()) {
            if (!child->isElement() || !child->nameIs(QStringLiteral("answer")))
                continue;
            // Answers past the limit are skipped together with their options, so both lists grow
            // in step.
            if (m_answers.size() >= kMaxAnswerCount)
                continue;
            auto answer = std::make_shared<OLAnswer>(child);
            m_answers.append(answer);
            if (options)
                options->answerOptions().append(OLAnswerOption{answer->correct()});
        }
        return true;
    }
    if (element->nameIs(QStringLiteral("responselimit"))) {
        // The limit is raised to at least 1, so an element holding 0 or -3 gives 1.
        if (const std::optional<qint64> limit = integerValue(element->text()))
            m_responseLimit = std::max<qint64>(*limit, 1);
        return true;
    }
    if (element->nameIs(QStringLiteral("bulletstyle"))) {
        if (const std::optional<qint64> style = integerValue(element->text()))
            m_bulletStyle = *style;
        return true;
    }
    if (element->nameIs(QStringLiteral("demographic"))) {
        m_demographic = boolValue(element->text());
        return true;
    }
    if (element->nameIs(QStringLiteral("team"))) {
        m_team = boolValue(element->text());
        return true;
    }
    return setBaseProperties(element);
}

OLXMLNodePtr OLMultipleChoiceQuestion::multipleChoiceAnswerXMLRepresentation() const
{
    OLXMLNodePtr answers = OLXMLNode::element(QStringLiteral("answers"));
    for (const std::shared_ptr<OLAnswer> &answer : m_answers)
        answers->appendChild(answer->xmlRepresentation());
    return answers;
}

// The limit and the bullet style are written in every case, the two flags only when they are set.
void OLMultipleChoiceQuestion::addBaseMultipleChoicePropertiesToXMLElement(const OLXMLNodePtr &element) const
{
    if (!element)
        return;
    element->appendChild(OLXMLNode::element(QStringLiteral("responselimit"), integerString(m_responseLimit)));
    element->appendChild(OLXMLNode::element(QStringLiteral("bulletstyle"), integerString(m_bulletStyle)));
    if (m_demographic)
        element->appendChild(OLXMLNode::element(QStringLiteral("demographic"), kXMLTrueValue));
    if (m_team)
        element->appendChild(OLXMLNode::element(QStringLiteral("team"), kXMLTrueValue));
}

// The given name replaces the one from the base representation. Unknown elements kept from reading
// are added last, after the answers.
OLXMLNodePtr OLMultipleChoiceQuestion::multipleChoiceXMLRepresentation(const QString &elementName) const
{
    OLXMLNodePtr element = baseXMLRepresentation();
    element->setName(elementName);
    addBaseMultipleChoicePropertiesToXMLElement(element);
    element->appendChild(multipleChoiceAnswerXMLRepresentation());
    addUnknownElements(element);
    return element;
}

OLXMLNodePtr OLMultipleChoiceQuestion::xmlRepresentation() const
{
    return multipleChoiceXMLRepresentation(kMultipleChoiceElement);
}

// A null answer or one beyond the limit is ignored without notice. The answer is shared with the
// caller, while its option takes the correct flag as it stands now.
void OLMultipleChoiceQuestion::addAnswer(const std::shared_ptr<OLAnswer> &answer)
{
    if (!answer || m_answers.size() >= kMaxAnswerCount)
        return;
    m_answers.append(answer);
    if (auto *options = multipleChoiceOptions())
        options->answerOptions().append(OLAnswerOption{answer->correct()});
}

void OLMultipleChoiceQuestion::removeAnswer(qint64 index)
{
    if (index < 0 || index >= answerCount())
        return;
    m_answers.removeAt(qsizetype(index));
    // A caller may have assigned options whose list is not parallel to the answers.
    auto *options = multipleChoiceOptions();
    if (options && index < options->answerOptions().size())
        options->answerOptions().removeAt(qsizetype(index));
}

std::shared_ptr<OLAnswer> OLMultipleChoiceQuestion::answer(qint64 index) const
{
    if (index < 0 || index >= answerCount())
        return nullptr;
    return m_answers.at(qsizetype(index));
}

void OLMultipleChoiceQuestion::setCorrect(qint64 index, bool correct)
{
    if (index < 0 || index >= answerCount())
        return;
    // The value type is cleared with every change of the flag, even when the flag keeps its value.
    // The option entry follows only where the list reaches that index.
    const std::shared_ptr<OLAnswer> &answer = m_answers.at(qsizetype(index));
    answer->setCorrect(correct);
    answer->setValueType(std::nullopt);
    auto *options = multipleChoiceOptions();
    if (options && index < options->answerOptions().size())
        options->answerOptions()[qsizetype(index)].isCorrect = correct;
}

bool OLMultipleChoiceQuestion::hasCorrectAnswers() const
{
    for (const std::shared_ptr<OLAnswer> &answer : m_answers) {
        if (answer->correct())
            return true;
    }
    return false;
}

bool OLMultipleChoiceQuestion::allowsChartFormatToggle() const { return true; }

OLSlideType OLMultipleChoiceQuestion::slideType() const { return OLSlideType::multipleChoice; }

// Reduces a response to distinct keys of existing answers, in the order first pressed, and keeps
// the last ones up to the limit. With three answers and a limit of 2, "1231" yields the keys 1, 2,
// 3 and returns "23"; the second 1 does not move that key to the end.
QString OLMultipleChoiceQuestion::keptKeys(const QString &text) const
{
    const qint64 answers = answerCount();
    if (text.size() == 1) {
        // One unit is one character: a key, or nothing kept (nearly every response).
        const int index = answerIndexForKey(text.front().unicode());
        return index >= 0 && index < answers && m_responseLimit >= 1 ? kSingleKeys[index] : QString();
    }
    std::array<char16_t, kMaxAnswerCount> keys{};
    qsizetype keyCount = 0;
    unsigned seen = 0;
    forEachCharacter(text, [&](int index) {
        // Bit n of seen marks answer index n as taken. Since each index passes once, the ten
        // places in keys cannot overflow.
        if (index < 0 || index >= answers || (seen & (1u << index)))
            return;
        seen |= 1u << index;
        keys[std::size_t(keyCount++)] = index == 9 ? u'0' : char16_t(u'1' + index);
    });
    // The latest keys win; a negative limit keeps none, like a limit of 0.
    const qsizetype limit = qsizetype(std::clamp<qint64>(m_responseLimit, 0, kMaxAnswerCount));
    const qsizetype first = keyCount > limit ? keyCount - limit : 0;
    const QStringView kept(keys.data() + first, keyCount - first);
    // Short results come from the shared tables. A longer text that is already reduced is returned
    // as it is, which shares its storage; only a changed one needs a new string.
    if (kept.size() <= 2 || text != kept)
        return keptKeysText(kept);
    return text;
}

void OLMultipleChoiceQuestion::addResponse(const std::shared_ptr<OLResponse> &response)
{
    if (!response)
        return;
    // The caller's response object itself is changed: after this call it holds the kept keys, not
    // the text that was sent.
    response->setResponse(keptKeys(response->response()));
    OLQuestion::addResponse(response);
}

void OLMultipleChoiceQuestion::addTextResponse(const QString &deviceId, const QString &response)
{
    responses().insertText(deviceId, keptKeys(response));
}

// Counts key presses, not devices: three devices holding "12" add 3 to each of the first two
// answers and 6 to the total. The shares thus relate to all keys pressed.
std::shared_ptr<OLResults> OLMultipleChoiceQuestion::results() const
{
    const qint64 answers = answerCount();
    std::array<qint64, kMaxAnswerCount> counts{};
    qint64 total = 0;
    // Each distinct stored text once, weighed by the devices that hold it.
    qint64 devices = 0;
    auto key = [&](int index) {
        // The total grows before the range check, so a stored key whose answer has since been
        // removed still counts in the total but in no row.
        total += devices;
        if (index >= 0 && index < answers)
            counts[std::size_t(index)] += devices;
    };
    const OLResponseTable::TextCounts texts = responses().textCounts();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString &text = it.key();
        devices = it->count;
        // Stored texts are kept keys, nearly always one or two ASCII digits.
        const qsizetype size = text.size();
        const char16_t first = size > 0 ? text.front().unicode() : 0;
        if (size == 1 && first < 0x80) {
            // The carriage return is excluded because CR LF is one character; taken here, it would
            // add to the total twice. Such texts go to forEachCharacter().
            key(answerIndexForKey(first));
        } else if (size == 2 && first < 0x80 && first != u'\r' && text.back().unicode() < 0x80) {
            key(answerIndexForKey(first));
            key(answerIndexForKey(text.back().unicode()));
        } else {
            forEachCharacter(text, key);
        }
    }
    auto results = std::make_shared<OLResults>();
    // With no keys at all the response count is 1 rather than 0, while the rows stay at zero.
    results->setResponseCount(total > 0 ? total : 1);
    OLResults::RowBlocks rows(results->results(), m_answers.size());
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        const std::shared_ptr<OLAnswer> &answer = m_answers.at(i);
        OLResult &row = rows.append();
        row.setName(answer->text());
        row.setBullet(bullets().value(i));
        // Only decoded JSON holds more than ten answers; no key chooses those.
        row.setCount(i < kMaxAnswerCount ? counts[std::size_t(i)] : 0);
        row.setIsCorrect(answer->correct());
    }
    return results;
}

// Placeholder results before any tally: each answer gets a count of 1 out of as many responses as
// there are answers, so four answers show 1 of 4 each. Stored responses are not consulted.
std::shared_ptr<OLResults> OLMultipleChoiceQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    results->setResponseCount(answerCount());
    QList<std::shared_ptr<OLResult>> &rows = results->results();
    for (qsizetype i = 0; i < m_answers.size(); ++i) {
        const std::shared_ptr<OLAnswer> &answer = m_answers.at(i);
        rows.append(std::make_shared<OLResult>(answer->text(), bullets().value(i), 1, answer->correct()));
    }
    return results;
}
