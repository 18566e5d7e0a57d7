#pragma once

#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"

#include <memory>

// A multiple-choice question stored under its own element name, "priorityranking"; it
// takes, tallies and copies responses exactly like a multiple-choice question.
class OLPriorityRankingQuestion : public OLMultipleChoiceQuestion {
public:
    OLPriorityRankingQuestion();
    // Reads a "priorityranking" element.
    explicit OLPriorityRankingQuestion(const OLXMLNodePtr &node);
    explicit OLPriorityRankingQuestion(DecodingTag);
    ~OLPriorityRankingQuestion() override;

    static std::shared_ptr<OLPriorityRankingQuestion> fromJson(const OLJsonValue &json);

    std::shared_ptr<OLPriorityRankingQuestion> copy() const;

    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
};
