/*
 * Holds the settings common to the question kinds, with their JSON form and the copying scheme
 * that derived options plug into. A new object takes its timer, result and chart settings from the
 * shared defaults, and decoding then overrides just the keys that are present. The virtual steps
 * decodeFields, makeEmpty and copyFields let a derived class add its fields while calling the base
 * version for these.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"

// The defaults are read once, here, so changing them later does not affect existing options.
// Scoring, points and display results are not taken from them.
OLQuestionOptions::OLQuestionOptions()
{
    const std::shared_ptr<OLQuestionDefaultsProtocol> defaults = OLQuestionDefaults::sharedDefaults();
    m_hasCountdownTimer = defaults->showCountdownTimer();
    m_countdownTime = defaults->countdownTime();
    m_showResults = defaults->showResults();
    m_chartValueFormat = defaults->chartValueFormat();
}

OLQuestionOptions::~OLQuestionOptions() = default;

// makeEmpty picks the concrete class and copyFields fills it, so a derived class must override
// both, or its copy loses the type or the extra fields.
std::shared_ptr<OLQuestionOptions> OLQuestionOptions::copy() const
{
    std::shared_ptr<OLQuestionOptions> options = makeEmpty();
    copyFields(*options);
    return options;
}

std::shared_ptr<OLQuestionOptions> OLQuestionOptions::makeEmpty() const { return std::make_shared<OLQuestionOptions>(); }

void OLQuestionOptions::copyFields(OLQuestionOptions &target) const
{
    target.m_scoreQuestion = m_scoreQuestion;
    target.m_hasCountdownTimer = m_hasCountdownTimer;
    target.m_countdownTime = m_countdownTime;
    target.m_correctPoints = m_correctPoints;
    target.m_showResults = m_showResults;
    target.m_chartValueFormat = m_chartValueFormat;
    // The results are copied as well, not shared through the pointer, and a missing results object
    // stays missing.
    target.m_displayResults = m_displayResults ? m_displayResults->copy() : nullptr;
}

std::shared_ptr<OLQuestionOptions> OLQuestionOptions::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    auto options = std::make_shared<OLQuestionOptions>();
    if (!options->decodeFields(*object))
        return nullptr;
    return options;
}

// A key that is absent or null leaves the current value alone, which after fromJson is the one set
// by the constructor. Wrong types are mostly errors, but the two enumerated settings are lenient.
bool OLQuestionOptions::decodeFields(const OLJsonObject &object)
{
    auto present = [&](const char *key) -> const OLJsonValue * {
        const OLJsonValue *value = object.value(QString::fromLatin1(key));
        return value && !value->isNull() ? value : nullptr;
    };
    if (const OLJsonValue *value = present("scoreQuestion")) {
        const std::optional<bool> flag = value->boolValue();
        if (!flag)
            return false;
        m_scoreQuestion = *flag;
    }
    // The JSON key differs from the member name; toJson must use the same one.
    if (const OLJsonValue *value = present("useCountdownTimer")) {
        const std::optional<bool> flag = value->boolValue();
        if (!flag)
            return false;
        m_hasCountdownTimer = *flag;
    }
    if (const OLJsonValue *value = present("countdownTime")) {
        const std::optional<qint64> seconds = value->int64Value();
        if (!seconds)
            return false;
        m_countdownTime = *seconds;
    }
    if (const OLJsonValue *value = present("correctPoints")) {
        const std::optional<double> points = value->doubleValue();
        if (!points)
            return false;
        m_correctPoints = *points;
    }
    // A value that is not text, or a text that names no known type, is ignored and the current
    // setting stays, so it does not make the whole question options unreadable.
    if (const OLJsonValue *value = present("showResults")) {
        if (const std::optional<QString> raw = value->stringValue()) {
            if (const std::optional<OLShowResultsType> type = fromRawValue<OLShowResultsType>(*raw))
                m_showResults = *type;
        }
    }
    // Present but undecodable results fail the decoding, and the member is assigned only after
    // success.
    if (const OLJsonValue *value = present("displayResults")) {
        std::shared_ptr<OLResults> results = OLResults::fromJson(*value);
        if (!results)
            return false;
        m_displayResults = results;
    }
    // As lenient as "showResults": an unknown format keeps the current one.
    if (const OLJsonValue *value = present("chartValueFormat")) {
        if (const std::optional<QString> raw = value->stringValue()) {
            if (const std::optional<OLChartValueFormatType> format = fromRawValue<OLChartValueFormatType>(*raw))
                m_chartValueFormat = *format;
        }
    }
    return true;
}

// Uses the keys that decodeFields reads and writes the enumerated settings as their raw texts.
OLJsonValue OLQuestionOptions::toJson() const
{
    OLJsonObject object;
    object.insert(QStringLiteral("scoreQuestion"), m_scoreQuestion);
    object.insert(QStringLiteral("useCountdownTimer"), m_hasCountdownTimer);
    object.insert(QStringLiteral("countdownTime"), m_countdownTime);
    object.insert(QStringLiteral("correctPoints"), m_correctPoints);
    object.insert(QStringLiteral("showResults"), toRawValue(m_showResults));
    // The key is left out when there are no results, which decodeFields accepts as absent.
    if (m_displayResults)
        object.insert(QStringLiteral("displayResults"), m_displayResults->toJson());
    object.insert(QStringLiteral("chartValueFormat"), toRawValue(m_chartValueFormat));
    return object;
}
