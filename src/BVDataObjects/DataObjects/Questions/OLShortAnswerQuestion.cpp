#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/DataObjects/Responses/OLResponseTableScan.h"
#include "platform/OLLocalizedString.h"

#include <QHash>
#include <QSet>

namespace {

const QString kShortAnswerElement = QStringLiteral("shortanswer");

// The full upper-case mapping of QString::toUpper ("straße" becomes "STRASSE"), with a
// shortcut for plain ASCII texts.
QString upperCased(const QString &text)
{
    bool lower = false;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return text.toUpper();
        lower = lower || (u >= 'a' && u <= 'z');
    }
    if (!lower)
        return text;
    QString upper = text;
    for (QChar &c : upper) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return upper;
}

// The form two texts share when they are equal by the keyword rule. Case-insensitive:
// the full upper-case mapping (so "straße" meets "STRASSE") followed by simple folding,
// which together approach full case folding; canonical composition in both cases.
QString matchForm(const QString &text, bool caseSensitive)
{
    if (caseSensitive)
        return OLResults::canonicalForm(text);
    return OLResults::canonicalForm(upperCased(text).toCaseFolded());
}

// The keywords in their match form, made once per tally.
class KeywordMatcher {
public:
    KeywordMatcher(const QStringList &keywords, bool caseSensitive) : m_caseSensitive(caseSensitive)
    {
        m_forms.reserve(keywords.size());
        for (const QString &keyword : keywords)
            m_forms.insert(matchForm(keyword, caseSensitive));
    }
    bool matches(const QString &text) const
    {
        return !m_forms.isEmpty() && m_forms.contains(matchForm(text, m_caseSensitive));
    }

private:
    bool m_caseSensitive;
    QSet<QString> m_forms;
};

struct SampleWord {
    const char *key;
    qint64 count;
};

// Rows of the word cloud shown before polling; the counts add up to 100.
constexpr SampleWord kSampleWords[] = {
    {QT_TRANSLATE_NOOP("Localizable", "skiing"), 25},
    {QT_TRANSLATE_NOOP("Localizable", "hiking"), 23},
    {QT_TRANSLATE_NOOP("Localizable", "kayaking"), 20},
    {QT_TRANSLATE_NOOP("Localizable", "swimming"), 10},
    {QT_TRANSLATE_NOOP("Localizable", "rock climbing"), 5},
    {QT_TRANSLATE_NOOP("Localizable", "jogging"), 5},
    {QT_TRANSLATE_NOOP("Localizable", "cycling"), 4},
    {QT_TRANSLATE_NOOP("Localizable", "ice fishing"), 3},
    {QT_TRANSLATE_NOOP("Localizable", "bungee jumping"), 3},
    {QT_TRANSLATE_NOOP("Localizable", "sailing"), 2},
};

} // namespace

OLShortAnswerQuestion::OLShortAnswerQuestion()
{
    setUpKind(true);
}

OLShortAnswerQuestion::OLShortAnswerQuestion(const OLXMLNodePtr &node) : OLQuestion(node)
{
    setUpKind(false);
    if (!node || !node->isElement() || !node->nameIs(kShortAnswerElement))
        return;
    auto *options = shortAnswerOptions();
    for (const OLXMLNodePtr &child : node->childNodes()) {
        if (!child || !child->isElement() || !child->hasName()) {
            storeUnknownElement(child, kShortAnswerElement);
        } else if (child->nameIs(QStringLiteral("keywords"))) {
            if (!child->hasChildNodes())
                continue;
            QStringList keywords;
            for (const OLXMLNodePtr &keyword : child->childNodes()) {
                if (keyword && keyword->isElement() && keyword->nameIs(QStringLiteral("keyword")))
                    keywords.append(keyword->text());
            }
            options->setKeywords(keywords);
        } else if (child->nameIs(QStringLiteral("casesensitive"))) {
            options->setCaseSensitive(boolValue(child->text()));
        } else if (child->nameIs(QStringLiteral("wordcloud"))) {
            // Stored as read: type and colours follow only when a caller sets the flag.
            m_wordCloud = boolValue(child->text());
        } else if (!setBaseProperties(child)) {
            storeUnknownElement(child, kShortAnswerElement);
        }
    }
}

OLShortAnswerQuestion::OLShortAnswerQuestion(DecodingTag tag) : OLQuestion(tag)
{
}

OLShortAnswerQuestion::~OLShortAnswerQuestion() = default;

void OLShortAnswerQuestion::setUpKind(bool countdownFromDefaults)
{
    setType(OLQuestionType::shortAnswer);
    auto options = std::make_shared<OLShortAnswerQuestionOptions>();
    if (!countdownFromDefaults)
        options->setHasCountdownTimer(false);
    setOptions(options);
}

std::shared_ptr<OLShortAnswerQuestion> OLShortAnswerQuestion::fromJson(const OLJsonValue &json)
{
    auto question = std::make_shared<OLShortAnswerQuestion>(DecodingTag{});
    if (!question->decodeBaseFields(json))
        return nullptr;
    return question;
}

OLShortAnswerQuestionOptions *OLShortAnswerQuestion::shortAnswerOptions() const
{
    return dynamic_cast<OLShortAnswerQuestionOptions *>(options().get());
}

void OLShortAnswerQuestion::setWordCloud(bool wordCloud)
{
    m_wordCloud = wordCloud;
    setType(wordCloud ? OLQuestionType::wordCloud : OLQuestionType::shortAnswer);
    const std::shared_ptr<OLQuestionDefaultsProtocol> defaults = OLQuestionDefaults::sharedDefaults();
    if (defaults->forceDefinedColors())
        chartColors()->setDefinedColors(wordCloud ? defaults->definedWordCloudColors() : defaults->definedColors());
}

QStringList OLShortAnswerQuestion::keywords() const
{
    const auto *options = shortAnswerOptions();
    return options ? options->keywords() : QStringList();
}

void OLShortAnswerQuestion::setKeywords(const QStringList &keywords)
{
    if (auto *options = shortAnswerOptions())
        options->setKeywords(keywords);
}

bool OLShortAnswerQuestion::caseSensitive() const
{
    const auto *options = shortAnswerOptions();
    return options && options->caseSensitive();
}

void OLShortAnswerQuestion::setCaseSensitive(bool caseSensitive)
{
    if (auto *options = shortAnswerOptions())
        options->setCaseSensitive(caseSensitive);
}

qint64 OLShortAnswerQuestion::keywordMatchCount() const
{
    const QStringList words = keywords();
    if (words.isEmpty())
        return 0;
    const KeywordMatcher matcher(words, caseSensitive());
    qint64 count = 0;
    for (const auto &response : responses()) {
        if (response && matcher.matches(response->response()))
            ++count;
    }
    return count;
}

bool OLShortAnswerQuestion::isResponseInKeywords(const QString &response) const
{
    return KeywordMatcher(keywords(), caseSensitive()).matches(response);
}

bool OLShortAnswerQuestion::hasCorrectAnswers() const
{
    return !keywords().isEmpty();
}

bool OLShortAnswerQuestion::allowsChartFormatToggle() const
{
    return !m_wordCloud;
}

OLSlideType OLShortAnswerQuestion::slideType() const
{
    return m_wordCloud ? OLSlideType::wordCloud : OLSlideType::shortAnswer;
}

qint64 OLShortAnswerQuestion::maxResultsPerPage() const
{
    return m_wordCloud ? 10 : 6;
}

std::shared_ptr<OLResults> OLShortAnswerQuestion::results() const
{
    auto results = std::make_shared<OLResults>();
    const auto &table = responses();
    results->setResponseCount(table.isEmpty() ? 1 : table.size());

    // Count the texts as received first: a class sends far fewer distinct texts than
    // responses, so the case mapping and normalisation run once per distinct text.
    const std::vector<const OLResponse *> stored = OLResponseTableScan::responses(table);
    const OLResponse *const *list = stored.data();
    const qsizetype n = qsizetype(stored.size());
    constexpr qsizetype ahead = OLResponseTableScan::kPrefetchDistance;
    QHash<QString, qint64> received;
    for (qsizetype i = 0; i < n; ++i) {
        // The object a full distance ahead, its text half as far (by then the object is in).
        if (i + ahead < n)
            __builtin_prefetch(list[i + ahead]);
        if (i + ahead / 2 < n)
            __builtin_prefetch(list[i + ahead / 2]->response().constData());
        ++received[list[i]->response()];
    }

    const bool sensitive = caseSensitive();
    // Keys in canonical composition, so canonically equivalent texts fall together.
    QHash<QString, qint64> counts;
    counts.reserve(received.size());
    for (auto it = received.cbegin(); it != received.cend(); ++it)
        counts[OLResults::canonicalForm(sensitive ? it.key() : upperCased(it.key()))] += it.value();

    const KeywordMatcher matcher(keywords(), sensitive);
    QList<std::shared_ptr<OLResult>> &rows = results->results();
    rows.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        rows.append(std::make_shared<OLResult>(it.key(), it.value(), matcher.matches(it.key())));
    results->sort();
    return results;
}

std::shared_ptr<OLResult> OLShortAnswerQuestion::initialWordCloudResult(const char *response, qint64 count) const
{
    const QString text = OLLocalizedString(response, "initial word cloud value");
    return std::make_shared<OLResult>(text, count, isResponseInKeywords(text));
}

std::shared_ptr<OLResults> OLShortAnswerQuestion::initialResults() const
{
    auto results = std::make_shared<OLResults>();
    results->setInitial(true);
    if (m_wordCloud) {
        results->setResponseCount(100);
        for (const SampleWord &word : kSampleWords)
            results->results().append(initialWordCloudResult(word.key, word.count));
    } else {
        results->setResponseCount(1);
        results->results().append(
            std::make_shared<OLResult>(OLLocalizedString("Response", "initial short answer chart data"), 1, false));
    }
    return results;
}

OLXMLNodePtr OLShortAnswerQuestion::xmlRepresentation() const
{
    OLXMLNodePtr element = baseXMLRepresentation();
    element->setName(kShortAnswerElement);
    const QStringList words = keywords();
    if (!words.isEmpty()) {
        OLXMLNodePtr list = OLXMLNode::element(QStringLiteral("keywords"));
        for (const QString &word : words)
            list->appendChild(OLXMLNode::element(QStringLiteral("keyword"), word));
        element->appendChild(list);
    }
    if (caseSensitive())
        element->appendChild(OLXMLNode::element(QStringLiteral("casesensitive"), kXMLTrueValue));
    if (m_wordCloud)
        element->appendChild(OLXMLNode::element(QStringLiteral("wordcloud"), kXMLTrueValue));
    addUnknownElements(element);
    return element;
}

std::shared_ptr<OLXMLObject> OLShortAnswerQuestion::makeEmpty() const
{
    return std::make_shared<OLShortAnswerQuestion>();
}

void OLShortAnswerQuestion::copyFields(OLXMLObject &target) const
{
    OLQuestion::copyFields(target);
    // Through the setter, so the copy's kind follows the flag (also for a flag read from XML).
    static_cast<OLShortAnswerQuestion &>(target).setWordCloud(m_wordCloud);
}
