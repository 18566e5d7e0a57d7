/*
 * Builds ready-made model questions and wraps the JSON coding calls, so that a test case can be
 * written as one short expression. The builders for the single question kinds go through
 * modelQuestion, which sets the fields they have in common, and then add their own answers,
 * keywords, numeric limits or shapes. The results are new shared objects, which a test may change
 * further before it turns them into a record. For the records themselves, decoded gives an empty
 * optional when reading fails, and encoded gives a marker text when writing fails.
 */
#pragma once

#include "BVDataObjects/DataObjects/Answers/OLAnswer.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <optional>

// Model questions and JSON helpers shared by the mobile-response record tests.
namespace MobileRecordsTest {

inline const QString kGuid = QStringLiteral("8c1b6a52-3f0e-4d8e-9a51-2f7c0e4b9d10");

// Q needs a default constructor and these four setters. Questions built here carry the same guid,
// so a test cannot tell two of them apart by it.
template <typename Q>
std::shared_ptr<Q> modelQuestion(const QString &text, double correctPoints = 1, bool anonymous = false)
{
    auto question = std::make_shared<Q>();
    question->setGuid(kGuid);
    question->setText(text);
    question->setCorrectPoints(correctPoints);
    question->setAnonymous(anonymous);
    return question;
}

// answers: the texts; correct: zero-based indices of the correct ones.
template <typename Q = OLMultipleChoiceQuestion>
std::shared_ptr<Q> multipleChoice(const QString &text, const QStringList &answers, std::initializer_list<int> correct,
                                  double correctPoints = 1, qint64 responseLimit = 1, bool anonymous = false)
{
    auto question = modelQuestion<Q>(text, correctPoints, anonymous);
    // The answers have to be in place before setCorrect runs, because its indices are positions in
    // this list: with "a", "b" and {1}, "b" becomes the correct one.
    for (const QString &answer : answers)
        question->addAnswer(std::make_shared<OLAnswer>(answer));
    for (int index : correct)
        question->setCorrect(index, true);
    question->setResponseLimit(responseLimit);
    return question;
}

inline std::shared_ptr<OLShortAnswerQuestion> shortAnswer(const QStringList &keywords, double correctPoints,
                                                          bool caseSensitive = false)
{
    auto question = modelQuestion<OLShortAnswerQuestion>(QStringLiteral("Name it"), correctPoints);
    question->setKeywords(keywords);
    question->setCaseSensitive(caseSensitive);
    return question;
}

// An empty method builds a question without a scoring method. The value and both limits are set
// whatever the method is.
inline std::shared_ptr<OLNumericResponseQuestion> numeric(std::optional<OLNumericScoringMethod> method, double correctValue,
                                                          double minValue, double maxValue, double correctPoints)
{
    auto question = modelQuestion<OLNumericResponseQuestion>(QStringLiteral("How many?"), correctPoints);
    question->setNumericScoringMethod(method);
    question->setCorrectValue(correctValue);
    question->setMinValue(minValue);
    question->setMaxValue(maxValue);
    return question;
}

struct Rect {
    double left, top, right, bottom;
};

inline std::shared_ptr<OLHotSpotRectangleShape> rectangleShape(const Rect &rect)
{
    auto shape = std::make_shared<OLHotSpotRectangleShape>();
    shape->setLeft(rect.left);
    shape->setTop(rect.top);
    shape->setRight(rect.right);
    shape->setBottom(rect.bottom);
    return shape;
}

// One group per list of shapes, the groups' value kinds alternating.
inline std::shared_ptr<OLHotSpotQuestion> hotSpot(const QList<QList<std::shared_ptr<OLHotSpotShape>>> &groups)
{
    auto question = modelQuestion<OLHotSpotQuestion>(QStringLiteral("Where?"), 2);
    auto areas = std::make_shared<OLHotSpotAreas>();
    // The first group is correct, the second incorrect, the third correct again.
    bool correctGroup = true;
    for (const auto &shapes : groups) {
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(correctGroup ? OLAnswerValueType::correct : OLAnswerValueType::incorrect);
        correctGroup = !correctGroup;
        group->setShapes(shapes);
        areas->groups().append(group);
    }
    question->setHotSpotAreas(areas);
    return question;
}

template <typename T>
std::optional<T> decoded(const QString &json)
{
    return OLJsonCoding::objectFromJsonString<T>(json);
}

// The marker is not valid JSON, so a record that fails to encode cannot match an expected text.
inline QString encoded(const auto &record) { return OLJsonCoding::jsonString(record).value_or(QStringLiteral("<no encoding>")); }

} // namespace MobileRecordsTest
