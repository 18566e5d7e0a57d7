/*
 * Makes reusable question templates from live questions and converts them to and from JSON. The
 * constructor copies text, kind and answers out of a question; fromJson fills a
 * default-constructed object key by key, so a missing key keeps its default. Decoding returns null
 * at the first value of a wrong type, except for the slide type, which falls back.
 */
#include "BVSettings/Settings/DataObjects/OLCustomQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

// The question text is used twice, as name and as question text. Answers stay absent for every
// kind but multiple choice.
OLCustomQuestion::OLCustomQuestion(const OLQuestion &question) : m_name(question.text()), m_questionText(question.text())
{
    switch (question.type()) {
    case OLQuestionType::multipleChoice: {
        m_slideType = OLCustomQuestionSlideType::multipleChoice;
        QStringList texts;
        // If the object is not of the multiple-choice class despite its type, the answers become
        // an empty list, not an absent one.
        if (const auto *mc = dynamic_cast<const OLMultipleChoiceQuestion *>(&question)) {
            // A null answer becomes an empty text, so the later answers keep their positions.
            for (const auto &answer : mc->allAnswers())
                texts << (answer ? answer->text() : QString());
        }
        m_answers = texts;
        break;
    }
    case OLQuestionType::shortAnswer:
        m_slideType = OLCustomQuestionSlideType::shortAnswer;
        break;
    case OLQuestionType::numericResponse:
        m_slideType = OLCustomQuestionSlideType::numericResponse;
        break;
    case OLQuestionType::wordCloud:
        m_slideType = OLCustomQuestionSlideType::wordCloud;
        break;
    case OLQuestionType::unknown:
    // These kinds have no slide type of their own and become multiple choice, but with the answers
    // left absent.
    case OLQuestionType::hotSpot:
        m_slideType = OLCustomQuestionSlideType::multipleChoice;
        break;
    }
}

namespace {
// Missing or null: true with nothing; present with the wrong type: false.
bool readText(const OLJsonObject &object, const QString &key, QString &out)
{
    // On a missing or null value the output is left untouched, so the caller's default stands.
    const OLJsonValue *value = object.value(key);
    if (!value || value->isNull())
        return true;
    const auto text = value->stringValue();
    if (!text)
        return false;
    out = *text;
    return true;
}
} // namespace

std::shared_ptr<OLCustomQuestion> OLCustomQuestion::fromJson(const OLJsonValue &json)
{
    const OLJsonObject *object = json.objectValue();
    if (!object)
        return nullptr;
    auto result = std::make_shared<OLCustomQuestion>();
    if (!readText(*object, QStringLiteral("name"), result->m_name)
        || !readText(*object, QStringLiteral("questionText"), result->m_questionText))
        return nullptr;

    // An unknown kind does not fail decoding, but its original text is not kept: writing the
    // template again stores "MULTIPLE_CHOICE".
    if (const OLJsonValue *type = object->value(QStringLiteral("slideType"))) {
        if (const auto raw = type->stringValue())
            result->m_slideType = fromRawValueCustomQuestionSlideType(*raw).value_or(OLCustomQuestionSlideType::multipleChoice);
    }

    // Missing or null leaves the answers absent, while [] gives a present, empty list; operator==
    // treats the two as different.
    if (const OLJsonValue *answers = object->value(QStringLiteral("answers")); answers && !answers->isNull()) {
        const OLJsonArray *array = answers->arrayValue();
        if (!array)
            return nullptr;
        QStringList texts;
        for (const OLJsonValue &element : *array) {
            const auto text = element.stringValue();
            // One element that is not text rejects the whole question, as dropping it would shift
            // the answers after it.
            if (!text)
                return nullptr;
            texts << *text;
        }
        result->m_answers = texts;
    }

    if (const OLJsonValue *pinned = object->value(QStringLiteral("pinned")); pinned && !pinned->isNull()) {
        const auto flag = pinned->boolValue();
        if (!flag)
            return nullptr;
        result->m_pinned = *flag;
    }
    return result;
}

OLJsonValue OLCustomQuestion::toJson() const
{
    // Stays a default value when there are no answers, so the "answers" key is still written.
    OLJsonValue answers;
    if (m_answers) {
        OLJsonArray array;
        for (const QString &text : *m_answers)
            array.append(text);
        answers = OLJsonValue(std::move(array));
    }
    return OLJsonValue(OLJsonObject{
        {QStringLiteral("name"), m_name},
        {QStringLiteral("slideType"), toRawValue(m_slideType)},
        {QStringLiteral("questionText"), m_questionText},
        {QStringLiteral("answers"), answers},
        {QStringLiteral("pinned"), m_pinned},
    });
}
