#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestionType.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXScoringType.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class OLQuestion;

// A question in the flat JSON form that the hosted mobile-response service takes when a
// poll opens. The kinds derive from it and write their own members into the same
// object; toJson() always writes the object's own kind.
class OLPXQuestion {
public:
    // Every field at its default: points present with 0, responseLimit 1, kinds unknown.
    OLPXQuestion();
    // The service form of a model question: its GUID, text, HTML (a paragraph of the
    // escaped text when the model has none), anonymous flag, and points when the model
    // counts it as scored. Kinds and scoring stay unknown; the subclasses set them.
    explicit OLPXQuestion(const OLQuestion &question);
    virtual ~OLPXQuestion();

    const QString &questionId() const { return m_questionId; }
    void setQuestionId(const QString &id) { m_questionId = id; }
    const std::optional<double> &points() const { return m_points; }
    void setPoints(const std::optional<double> &points) { m_points = points; }
    const QString &html() const { return m_html; }
    void setHtml(const QString &html) { m_html = html; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    bool anonymous() const { return m_anonymous; }
    void setAnonymous(bool value) { m_anonymous = value; }
    bool firstResponseOnly() const { return m_firstResponseOnly; }
    void setFirstResponseOnly(bool value) { m_firstResponseOnly = value; }
    qint64 responseLimit() const { return m_responseLimit; }
    void setResponseLimit(qint64 limit) { m_responseLimit = limit; }
    bool allowDuplicates() const { return m_allowDuplicates; }
    void setAllowDuplicates(bool value) { m_allowDuplicates = value; }
    OLPXQuestionType type() const { return m_type; }
    void setType(OLPXQuestionType type) { m_type = type; }
    OLPXScoringType scoringType() const { return m_scoringType; }
    void setScoringType(OLPXScoringType type) { m_scoringType = type; }
    const std::optional<QStringList> &files() const { return m_files; }
    void setFiles(const std::optional<QStringList> &files) { m_files = files; }

    // Every member is optional; "type" and "scoringType" are read leniently, any other
    // member of the wrong kind fails. Null on failure.
    static std::shared_ptr<OLPXQuestion> fromJson(const OLJsonValue &json);
    // One object with the base members and those of the object's kind.
    OLJsonValue toJson() const;

    // A complete XHTML page of the question; the texts in it are escaped.
    virtual QString generatedHTML() const;
    QString startHTML() const;
    QString questionHTML() const;
    QString endHTML() const;

protected:
    // Each kind reads and writes its own members after those of its base.
    virtual void readFields(OLJsonObjectDecoder &decoder);
    virtual void writeFields(OLJsonObjectEncoder &encoder) const;

    // Builds a T with its default construction and reads the JSON into it.
    template <typename T>
    static std::shared_ptr<T> decodedQuestion(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        if (decoder.failed())
            return nullptr;
        auto question = std::make_shared<T>();
        static_cast<OLPXQuestion *>(question.get())->readFields(decoder); // the kind's override
        if (decoder.failed())
            return nullptr;
        return question;
    }

private:
    QString m_questionId;
    std::optional<double> m_points = 0.0;
    QString m_html;
    QString m_text;
    bool m_anonymous = false;
    bool m_firstResponseOnly = false;
    qint64 m_responseLimit = 1;
    bool m_allowDuplicates = false;
    OLPXQuestionType m_type = OLPXQuestionType::unknown;
    OLPXScoringType m_scoringType = OLPXScoringType::unknown;
    std::optional<QStringList> m_files;
};

using OLPXQuestionPtr = std::shared_ptr<OLPXQuestion>;
