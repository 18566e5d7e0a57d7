#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"
#include "BVDataObjects/DataObjects/Results/OLTallyTable.h"
#include "platform/OLLocalizedString.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

namespace {

const QString kShortAnswerElement = QStringLiteral("shortanswer");

// The full upper-case mapping of QString::toUpper ("straße" becomes "STRASSE"), with a
// shortcut for plain ASCII texts.
QString upperCased(const QString &text)
{
    const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    bool lower = false;
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return text.toUpper();
        lower = lower || (p[i] >= 'a' && p[i] <= 'z');
    }
    if (!lower)
        return text;
    QString upper(n, Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(upper.data());
    for (qsizetype i = 0; i < n; ++i)
        out[i] = OLTally::asciiUpper(p[i]);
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
        for (const QString &keyword : keywords) {
            const QString form = matchForm(keyword, caseSensitive);
            m_forms.insert(form);
            m_lengths.insert(form.size());
        }
    }
    bool matches(const QString &text) const { return !m_forms.isEmpty() && m_forms.contains(matchForm(text, m_caseSensitive)); }
    // matches() for a grouping key of results(): a text already in canonical form and,
    // when not case-sensitive, upper-cased. Most keys differ from every keyword in length
    // and are settled without building their match form.
    // `ascii`: the key is known to be ASCII (else it is looked at).
    bool matchesKey(const QString &key, bool ascii = false) const
    {
        if (m_forms.isEmpty())
            return false;
        if (m_caseSensitive) // the match form of a canonical text is the text itself
            return m_lengths.contains(key.size()) && m_forms.contains(key);
        for (qsizetype i = 0; !ascii && i < key.size(); ++i) {
            if (key[i].unicode() >= 0x80)
                break;
            ascii = i + 1 == key.size();
        }
        if (!ascii && !key.isEmpty())
            return matches(key);
        // An ASCII key's match form is its ASCII lower case, of the same length.
        if (!m_lengths.contains(key.size()))
            return false;
        QString lower = key;
        for (QChar &c : lower) {
            if (c.unicode() >= 'A' && c.unicode() <= 'Z')
                c = QChar(c.unicode() + ('a' - 'A'));
        }
        return m_forms.contains(lower);
    }

private:
    bool m_caseSensitive;
    QSet<QString> m_forms;
    QSet<qsizetype> m_lengths;
};

struct SampleWord {
    const char *key;
    qint64 count;
};

// Rows of the word cloud shown before polling; the counts add up to 100.
constexpr SampleWord kSampleWords[] = {
    {QT_TRANSLATE_NOOP("Localizable", "skiing"), 25},        {QT_TRANSLATE_NOOP("Localizable", "hiking"), 23},
    {QT_TRANSLATE_NOOP("Localizable", "kayaking"), 20},      {QT_TRANSLATE_NOOP("Localizable", "swimming"), 10},
    {QT_TRANSLATE_NOOP("Localizable", "rock climbing"), 5},  {QT_TRANSLATE_NOOP("Localizable", "jogging"), 5},
    {QT_TRANSLATE_NOOP("Localizable", "cycling"), 4},        {QT_TRANSLATE_NOOP("Localizable", "ice fishing"), 3},
    {QT_TRANSLATE_NOOP("Localizable", "bungee jumping"), 3}, {QT_TRANSLATE_NOOP("Localizable", "sailing"), 2},
};

} // namespace

OLShortAnswerQuestion::OLShortAnswerQuestion() { setUpKind(true); }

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

OLShortAnswerQuestion::OLShortAnswerQuestion(DecodingTag tag) : OLQuestion(tag) {}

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
    const OLResponseTable::TextCounts texts = responses().textCounts();
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (matcher.matches(it.key()))
            count += it->count;
    }
    return count;
}

bool OLShortAnswerQuestion::isResponseInKeywords(const QString &response) const
{
    return KeywordMatcher(keywords(), caseSensitive()).matches(response);
}

bool OLShortAnswerQuestion::hasCorrectAnswers() const { return !keywords().isEmpty(); }

bool OLShortAnswerQuestion::allowsChartFormatToggle() const { return !m_wordCloud; }

OLSlideType OLShortAnswerQuestion::slideType() const { return m_wordCloud ? OLSlideType::wordCloud : OLSlideType::shortAnswer; }

qint64 OLShortAnswerQuestion::maxResultsPerPage() const { return m_wordCloud ? 10 : 6; }

std::shared_ptr<OLResults> OLShortAnswerQuestion::results() const
{
    auto results = std::make_shared<OLResults>();
    const OLResponseTable &table = responses();
    results->setResponseCount(table.isEmpty() ? 1 : table.size());
    if (table.isEmpty())
        return results;

    // Count the texts as received first (ignoring ASCII letter case unless case-sensitive):
    // a class sends far fewer distinct texts than responses, so the case mapping and
    // normalisation run once per distinct text.
    const bool sensitive = caseSensitive();
    const KeywordMatcher matcher(keywords(), sensitive);
    // The table counts each distinct text already: walk those, weighed by their devices.
    const OLResponseTable::TextCounts counts = responses().textCounts();
    std::vector<std::pair<const QString *, qint64>> texts;
    texts.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        texts.emplace_back(&it.key(), it->count);
    // Each text seen first gets its key (upper-cased unless case-sensitive), its sort key
    // and, when ASCII, its keyword verdict while it is at hand: the texts lie scattered
    // over the heap, and with only ASCII texts each text counted is a row of its own.
    struct Received {
        quint64 hash;
        const QString *text; // as first received
        QString key;
        qint64 count;
        bool correct;
    };
    bool allAscii = true;
    const auto isAscii = [](const QString &text) {
        const char16_t *p = reinterpret_cast<const char16_t *>(text.constData());
        char16_t any = 0;
        for (qsizetype i = 0; i < text.size(); ++i)
            any |= p[i];
        return any < 0x80;
    };
    OLTallyTable<Received> received(counts.size());
    std::vector<OLResults::SortKey> order;
    order.reserve(size_t(counts.size()));
    std::vector<const QChar *> sortTexts; // by the keys' indexes
    sortTexts.reserve(size_t(counts.size()));
    // The table's nodes a full distance ahead, their texts half as far (by then the node
    // is in, so reading the data pointer does not wait).
    constexpr size_t kAhead = 16;
    const size_t n = texts.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n)
            __builtin_prefetch(texts[i + kAhead].first);
        if (i + kAhead / 2 < n)
            __builtin_prefetch(texts[i + kAhead / 2].first->constData());
        const QString &text = *texts[i].first;
        const quint64 hash = sensitive ? OLTally::hashText(text) : OLTally::hashTextIgnoringAsciiCase(text);
        const auto same = [&](const Received &e) {
            return sensitive ? OLTally::sameText(*e.text, text) : OLTally::sameTextIgnoringAsciiCase(*e.text, text);
        };
        received
            .findOrInsert(hash, same,
                          [&] {
                              const bool ascii = isAscii(text);
                              allAscii = allAscii && ascii;
                              QString key = sensitive ? text : upperCased(text);
                              const bool correct = ascii && matcher.matchesKey(key, true);
                              // (The key's text stays where it is when the entry moves.)
                              order.push_back(OLResults::sortKey(0, key, qsizetype(order.size())));
                              sortTexts.push_back(key.constData());
                              return Received{hash, &text, std::move(key), 0, correct};
                          })
            .count += texts[i].second;
    }

    // Group by key: the text, upper-cased unless case-sensitive, in canonical composition
    // (so canonically equivalent texts fall together). ASCII texts that differ beyond
    // ASCII letter case still differ once upper-cased, and are canonical already: only a
    // text beyond ASCII can meet another under the full case mapping or composition.
    struct Group {
        quint64 hash;
        QString key;
        qint64 count;
        bool correct = false;
    };
    std::vector<Received> &groups = received.entries();
    if (allAscii) {
        for (size_t i = 0; i < groups.size(); ++i)
            order[i].count = groups[i].count;
    } else {
        OLTallyTable<Group> regrouped(qsizetype(groups.size()));
        for (Received &r : groups) {
            QString key = OLResults::canonicalForm(r.key);
            const quint64 hash = OLTally::hashText(key);
            Group &group = regrouped.findOrInsert(
                hash, [&](const Group &g) { return OLTally::sameText(g.key, key); },
                [&] {
                    return Group{hash, std::move(key), 0};
                });
            group.count += r.count;
        }
        order.clear();
        sortTexts.clear();
        groups.clear();
        for (Group &group : regrouped.entries()) {
            group.correct = matcher.matchesKey(group.key);
            order.push_back(OLResults::sortKey(group.count, group.key, qsizetype(groups.size())));
            sortTexts.push_back(group.key.constData());
            groups.push_back(Received{group.hash, nullptr, std::move(group.key), group.count, group.correct});
        }
    }

    // Keys are distinct, so no two rows tie and the order needs no stability.
    OLResults::sortKeys(order, sortTexts.data(), false);

    OLResults::RowBlocks rows(results->results(), qsizetype(order.size()));
    // The sort has scattered the groups: each is fetched a few rows before its turn.
    for (size_t k = 0; k < order.size(); ++k) {
        if (k + kAhead < order.size())
            __builtin_prefetch(&groups[size_t(order[k + kAhead].index)]);
        Received &group = groups[size_t(order[k].index)];
        OLResult &row = rows.append();
        row.setIsCorrect(group.correct);
        row.setName(std::move(group.key));
        row.setCount(group.count);
    }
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

std::shared_ptr<OLXMLObject> OLShortAnswerQuestion::makeEmpty() const { return std::make_shared<OLShortAnswerQuestion>(); }

void OLShortAnswerQuestion::copyFields(OLXMLObject &target) const
{
    OLQuestion::copyFields(target);
    // Through the setter, so the copy's kind follows the flag (also for a flag read from XML).
    static_cast<OLShortAnswerQuestion &>(target).setWordCloud(m_wordCloud);
}
