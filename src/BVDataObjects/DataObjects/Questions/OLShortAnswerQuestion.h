#pragma once

#include "BVDataObjects/DataObjects/QuestionOptions/OLShortAnswerQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"

#include <QStringList>

#include <memory>

// A question answered with free text, shown either as a ranked table or chart of the
// texts received (short answer) or as a word cloud. Keywords mark the texts that count as
// correct; they and their case sensitivity live in the question's options.
class OLShortAnswerQuestion : public OLQuestion {
public:
    OLShortAnswerQuestion();
    // Reads a "shortanswer" element.
    explicit OLShortAnswerQuestion(const OLXMLNodePtr &node);
    explicit OLShortAnswerQuestion(DecodingTag);
    ~OLShortAnswerQuestion() override;

    // The base question's keys only; the options stay plain (no keywords) and wordCloud
    // false until the caller sets them.
    static std::shared_ptr<OLShortAnswerQuestion> fromJson(const OLJsonValue &json);

    std::shared_ptr<OLShortAnswerQuestion> copy() const
    {
        return std::static_pointer_cast<OLShortAnswerQuestion>(OLXMLObject::copy());
    }

    bool wordCloud() const { return m_wordCloud; }
    // Stores the flag and, on every call, brings the kind (type, and the defined colours
    // when the shared defaults force them) in step with it.
    void setWordCloud(bool wordCloud);

    // Through short-answer options; empty and false (setters ignored) with other options.
    QStringList keywords() const;
    void setKeywords(const QStringList &keywords);
    bool caseSensitive() const;
    void setCaseSensitive(bool caseSensitive);

    // Stored responses whose text, as received, matches a keyword.
    qint64 keywordMatchCount() const;
    // Equal to a keyword: exactly (canonical equivalence) when case-sensitive, else
    // ignoring letter case by full case folding; no trimming. False without keywords.
    bool isResponseInKeywords(const QString &response) const;

    bool hasCorrectAnswers() const override;
    bool allowsChartFormatToggle() const override;
    OLSlideType slideType() const override;
    qint64 maxResultsPerPage() const override;
    // One row per distinct text (upper-cased by the full mapping unless case-sensitive),
    // larger count first, then by code points.
    std::shared_ptr<OLResults> results() const override;
    std::shared_ptr<OLResults> initialResults() const override;
    OLXMLNodePtr xmlRepresentation() const override;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;

private:
    OLShortAnswerQuestionOptions *shortAnswerOptions() const;
    void setUpKind(bool countdownFromDefaults);
    std::shared_ptr<OLResult> initialWordCloudResult(const char *response, qint64 count) const;

    bool m_wordCloud = false;
};
