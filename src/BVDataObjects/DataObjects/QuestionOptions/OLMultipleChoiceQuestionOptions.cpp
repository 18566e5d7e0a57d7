/*
 * Adds the indicator flag, the chart bullet flag and the per-answer correctness list to the base
 * question options. Both construction and decoding take the two flags from the shared defaults,
 * and JSON members then override them. Copying starts in the base class, which calls makeEmpty and
 * copyFields here, so a copy made through a base pointer keeps these extra fields.
 */
#include "BVDataObjects/DataObjects/QuestionOptions/OLMultipleChoiceQuestionOptions.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestionDefaults.h"

OLMultipleChoiceQuestionOptions::OLMultipleChoiceQuestionOptions()
{
    const std::shared_ptr<OLQuestionDefaultsProtocol> defaults = OLQuestionDefaults::sharedDefaults();
    m_correctAnswerIndicators = defaults->showCorrectAnswerIndicators();
    m_useBulletsOnChart = defaults->useBulletsOnChart();
}

OLMultipleChoiceQuestionOptions::~OLMultipleChoiceQuestionOptions() = default;

// A failed decoding may leave the new object half filled, so it is dropped and the caller sees
// only null.
std::shared_ptr<OLMultipleChoiceQuestionOptions> OLMultipleChoiceQuestionOptions::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    auto options = std::make_shared<OLMultipleChoiceQuestionOptions>();
    if (!options->decodeFields(*object))
        return nullptr;
    return options;
}

// Base keys come first, and a failure there stops the rest. The fields here are reset before
// reading, so values from an earlier state don't survive a missing key.
bool OLMultipleChoiceQuestionOptions::decodeFields(const OLJsonObject &object)
{
    if (!OLQuestionOptions::decodeFields(object))
        return false;
    const std::shared_ptr<OLQuestionDefaultsProtocol> defaults = OLQuestionDefaults::sharedDefaults();
    // Treats an explicit JSON null like a missing key.
    auto present = [&](const char *key) -> const OLJsonValue * {
        const OLJsonValue *value = object.value(QString::fromLatin1(key));
        return value && !value->isNull() ? value : nullptr;
    };
    m_correctAnswerIndicators = defaults->showCorrectAnswerIndicators();
    if (const OLJsonValue *value = present("useCorrectAnswerIndicators")) {
        const std::optional<bool> flag = value->boolValue();
        if (!flag)
            return false;
        m_correctAnswerIndicators = *flag;
    }
    // A missing or null list leaves no entries; it is not filled up to the number of answers.
    m_answerOptions.clear();
    if (const OLJsonValue *value = present("answerOptions")) {
        const OLJsonArray *array = value->arrayValue();
        if (!array)
            return false;
        // Order is kept because position links an entry to its answer: flags true, false make the
        // first answer correct. Skipping a bad entry would shift the later ones, so one bad entry
        // fails the whole decoding.
        for (const OLJsonValue &element : *array) {
            const std::optional<OLAnswerOption> option = OLAnswerOption::fromJson(element);
            if (!option)
                return false;
            m_answerOptions.append(*option);
        }
    }
    m_useBulletsOnChart = defaults->useBulletsOnChart();
    if (const OLJsonValue *value = present("useBulletsOnChart")) {
        const std::optional<bool> flag = value->boolValue();
        if (!flag)
            return false;
        m_useBulletsOnChart = *flag;
    }
    return true;
}

std::shared_ptr<OLQuestionOptions> OLMultipleChoiceQuestionOptions::makeEmpty() const
{
    return std::make_shared<OLMultipleChoiceQuestionOptions>();
}

void OLMultipleChoiceQuestionOptions::copyFields(OLQuestionOptions &target) const
{
    OLQuestionOptions::copyFields(target);
    // Valid only for a target of this class, which makeEmpty guarantees when the call comes from
    // copy().
    auto &copy = static_cast<OLMultipleChoiceQuestionOptions &>(target);
    copy.m_correctAnswerIndicators = m_correctAnswerIndicators;
    copy.m_answerOptions = m_answerOptions;
    copy.m_useBulletsOnChart = m_useBulletsOnChart;
}
