/*
 * Turns a feature the add-in cannot poll, or a slide's type tag, into the warning for the
 * presenter. Two constant tables hold the English texts with their importance: one is indexed by
 * the feature's enum value, the other is searched by slide-type number or tag name. A tag first
 * becomes an OLBVSlideType and that type then selects the message, while whatever finds no entry
 * ends at the shared "unrecognized type" warning. Texts stay in English in the tables and are
 * translated on each request.
 */
#include "DataObjects/Polling/OLUnsupportedFeature.h"

#include "platform/OLLocalizedString.h"

#include <algorithm>
#include <iterator>

namespace {
using Importance = OLUnsupportedFeatureImportance;

// The English text is the localisation key; it is translated when shown.
#define OL_NOOP(text, comment) text, comment

// Indexed by the value of OLUnsupportedFeature, so the rows must stand in the enum's order:
// readOnlySlide is 0 and takes the first row, pictureSlide is 16 and takes the last. Two swapped
// rows would still compile and show the wrong warnings.
const OLUnsupportedFeatureMessage kFeatureMessages[] = {
    {OL_NOOP("Read only slides are not supported.", "read only warning message"), Importance::low},
    {OL_NOOP("Response counters are not supported.", "response counter warning message"), Importance::low},
    {OL_NOOP("Answer prompts are not supported.", "prompt warning message"), Importance::low},
    {OL_NOOP("Statistical objects are not supported.", "stat warning message"), Importance::low},
    {OL_NOOP("Countdown sounds are not supported.", "countdown sound warning message"), Importance::low},
    {OL_NOOP("Offset charts are not supported.", "chart warning message"), Importance::low},
    {OL_NOOP("First response only is not supported.", "first response only warning message"), Importance::low},
    {OL_NOOP("Incorrect point values are not supported.", "incorrect point value warning"), Importance::high},
    {OL_NOOP("Negative point values are not supported.", "negative point value warning"), Importance::low},
    {OL_NOOP("Only a single digit after the decimal points is supported.", "correct point value warning"),
     Importance::low},
    {OL_NOOP("Grids are not supported.", "response grid warning"), Importance::low},
    {OL_NOOP("Speed scoring is not supported.", "speed scoring warning"), Importance::high},
    {OL_NOOP("Multiple Choice Multiple Response limit will be changed to match the answer count.",
             "multiple response question warning"),
     Importance::high},
    {OL_NOOP("Only uppercase alpha bullets are supported.", "bullet style warning"), Importance::low},
    {OL_NOOP("Demographic questions are not supported.", "demographic warning"), Importance::high},
    {OL_NOOP("Team questions are not supported.", "team warning"), Importance::high},
    {OL_NOOP("Picture Slides are not supported.", "picture slide warning"), Importance::high},
};
// Checks the number of rows, not their order, and relies on pictureSlide being the last
// enumerator: 16 + 1 = 17 rows.
static_assert(std::size(kFeatureMessages) == size_t(OLUnsupportedFeature::pictureSlide) + 1);

// One slide type with its number (the enum value), its tag name and its warning. Both directions
// of the conversion and the message lookup read this table, so a type without a row is known to
// none of them.
struct SlideTypeEntry {
    OLBVSlideType type;
    const char *tagName; // null: reached only through the number
    OLUnsupportedFeatureMessage message;
};

// Defined ahead of kSlideTypes because its rows copy this value. It also answers for types and
// features that have no row.
const OLUnsupportedFeatureMessage kUnrecognized{
    OL_NOOP("Some slides are of an unrecognized type.", "unknown slide type warning"), Importance::high};
// Shared by the data slide (302) and the chart slide (303), so both are recorded under one text.
const OLUnsupportedFeatureMessage kRanking{
    OL_NOOP("Ranking Wizard slides are not supported.", "ranking wizard slide warning"), Importance::high};
// Shared by 1105, which has a tag name, and 1201, which is reached by number only.
const OLUnsupportedFeatureMessage kRacing{OL_NOOP("Racing slides are not supported.", "racing slide warning"),
                                          Importance::high};

// Searched from the top, so the order carries no meaning as long as numbers and tag names stay
// distinct. Rows with kUnrecognized still matter: they let the number or tag resolve to its own
// type, although the warning is the general one.
const SlideTypeEntry kSlideTypes[] = {
    {OLBVSlideType::none, nullptr, kUnrecognized},
    {OLBVSlideType::multiChoiceSlide, "MultiChoiceSlide", kUnrecognized},
    {OLBVSlideType::shortAnswerSlide, "ShortAnswerSlide", kUnrecognized},
    {OLBVSlideType::numericSlide, "NumericSlide", kUnrecognized},
    {OLBVSlideType::essaySlide, "EssaySlide",
     {OL_NOOP("Essay slides are not supported.", "essay slide warning"), Importance::high}},
    {OLBVSlideType::m2mSlide, "M2MSlide",
     {OL_NOOP("Moment to Moment slides are not supported.", "moment to moment slide warning"), Importance::low}},
    {OLBVSlideType::trueFalse, "TrueFalse", kUnrecognized},
    {OLBVSlideType::wagerSlide, "WagerSlide",
     {OL_NOOP("Wager slides are not supported.", "wager slide warning"), Importance::low}},
    {OLBVSlideType::rankingDataSlide, "RankingDataSlide", kRanking},
    {OLBVSlideType::rankingChartSlide, "RankingChartSlide", kRanking},
    {OLBVSlideType::groupAssignmentSlide, "GroupAssignmentSlide", kUnrecognized},
    {OLBVSlideType::demographicComparisonSlide, "DemographicComparisonSlide",
     {OL_NOOP("Demographic Comparison slides are not supported.", "demographic comparison slide warning"),
      Importance::high}},
    {OLBVSlideType::comparativeLinkSlide, "ComparativeLinkSlide",
     {OL_NOOP("Comparative Link slides are not supported.", "comparative link slide warning"), Importance::high}},
    {OLBVSlideType::wordCloudSlide, "WordCloudSlide",
     {OL_NOOP("WordCloud slides are not supported.", "word cloud slide warning"), Importance::high}},
    {OLBVSlideType::teamLeaderboardSlide, "TeamLeaderboardSlide",
     {OL_NOOP("Team Leaderboard slides are not supported.", "team leaderboard slide warning"), Importance::high}},
    {OLBVSlideType::participantLeaderboardSlide, "ParticipantLeaderboardSlide",
     {OL_NOOP("Participant Leaderboard slides are not supported.", "participant leaderboard slide warning"),
      Importance::high}},
    {OLBVSlideType::teamMVPSlide, "TeamMVPSlide",
     {OL_NOOP("Team MVP slides are not supported.", "team mvp slide warning"), Importance::high}},
    {OLBVSlideType::fastestResponderSlide, "FastestResponderSlide",
     {OL_NOOP("Fastest Responder slides are not supported.", "fastest responder slide warning"), Importance::high}},
    {OLBVSlideType::racingSlide, "RacingSlide", kRacing},
    {OLBVSlideType::racingSlide2, nullptr, kRacing},
    {OLBVSlideType::rfChannelSlide, nullptr,
     {OL_NOOP("RF Channel slides are not supported.", "rf channel slide warning"), Importance::low}},
    {OLBVSlideType::pulsaroSlide, nullptr,
     {OL_NOOP("Pulsaro slides are not supported.", "pulsaro slide warning"), Importance::low}},
};

// Gives a pointer into the constant table, valid for the whole run, or null for a value that has
// no row.
const SlideTypeEntry *entry(OLBVSlideType type)
{
    const auto *found = std::find_if(std::begin(kSlideTypes), std::end(kSlideTypes),
                                     [type](const SlideTypeEntry &e) { return e.type == type; });
    return found == std::end(kSlideTypes) ? nullptr : found;
}

// An optional sign, then decimal digits only.
bool isDecimalInteger(const QString &text)
{
    // Skips one sign at most; in "+-5" the second sign is then met as a character that is not a
    // digit, and the text is refused.
    qsizetype start = (text.startsWith(u'+') || text.startsWith(u'-')) ? 1 : 0;
    // Refuses the empty text and a sign standing alone.
    if (text.size() <= start)
        return false;
    // Compares with '0' to '9' directly, so digits of other scripts, which QChar::isDigit would
    // accept, do not count.
    for (qsizetype i = start; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}
} // namespace

int toRawValue(OLBVSlideType type) { return int(type); }

// Looks the number up instead of casting it, so 107 gives nothing rather than an enum value
// without a name. -1 is a row of its own and gives none.
std::optional<OLBVSlideType> fromRawValueOLBVSlideType(qint64 raw)
{
    // The comparison is made in 64 bits: 4294967397 stays different from 101, which it would equal
    // if it were cut to 32 bits.
    for (const SlideTypeEntry &e : kSlideTypes)
        if (int(e.type) == raw)
            return e.type;
    return std::nullopt;
}

QString OLUnsupportedFeatureMessage::localizedMessage() const { return OLLocalizedString(message, comment); }

// Returns a copy whose text pointers refer to string literals, so the caller may keep it.
OLUnsupportedFeatureMessage unsupportedFeatureMessage(OLUnsupportedFeature feature)
{
    // A negative value becomes a very large index here, so the single upper bound below covers
    // both ends.
    const auto index = size_t(feature);
    return index < std::size(kFeatureMessages) ? kFeatureMessages[index] : kUnrecognized;
}

OLUnsupportedFeatureMessage unsupportedSlideTypeMessage(OLBVSlideType type)
{
    const SlideTypeEntry *e = entry(type);
    return e ? e->message : kUnrecognized;
}

// "104" and "EssaySlide" both give essaySlide; "107" and "essayslide" give none, whose row carries
// the unrecognized-type warning.
OLBVSlideType slideTypeForTagValue(const QString &tag)
{
    // Text that reads as a number is settled in this branch and is never compared with the tag
    // names.
    if (isDecimalInteger(tag)) {
        bool ok = false;
        const qint64 number = tag.toLongLong(&ok);
        // A number too long for 64 bits names no case either.
        return ok ? fromRawValueOLBVSlideType(number).value_or(OLBVSlideType::none) : OLBVSlideType::none;
    }
    // Rows without a tag name are passed over, so those types can only come from the branch above.
    for (const SlideTypeEntry &e : kSlideTypes)
        if (e.tagName && tag == QLatin1String(e.tagName))
            return e.type;
    return OLBVSlideType::none;
}
