#pragma once

#include "BVDataObjects/DataObjects/Charts/OLChartColors.h"
#include "BVDataObjects/DataObjects/Charts/OLHorizontalChartData.h"
#include "BVDataObjects/DataObjects/QuestionOptions/OLQuestionOptions.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestionEnumerations.h"
#include "BVDataObjects/DataObjects/Responses/OLResponse.h"
#include "BVDataObjects/DataObjects/Responses/OLResponseTable.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/DataObjects/Shapes/OLShapePosition.h"
#include "BVDataObjects/DataObjects/XML/OLXMLObject.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Base of every question kind: identity, kind and text, options and chart settings, the
// responses of the running poll (one per device) and the settings carried over from the
// slides' question format, which are kept and written back.
//
// Kinds derive from it and:
// - read their element in a constructor taking an OLXMLNodePtr that starts with
//   OLQuestion(node), hands each child it does not take itself to setBaseProperties() and
//   keeps the rest with storeUnknownElement();
// - write their element from baseXMLRepresentation(), renamed, with their own children and
//   then addUnknownElements();
// - override makeEmpty() and copyFields() (calling the base first) for copy();
// - decode JSON through a factory that constructs with DecodingTag and calls
//   decodeBaseFields().
class OLQuestion : public OLXMLObject {
protected:
    // Selects the constructor that JSON decoding starts from: the base's construction
    // without the kinds' own set-up (decoded kinds keep plain options).
    struct DecodingTag {};

public:
    OLQuestion();
    // The construction defaults without a countdown; the node is read by the kinds.
    explicit OLQuestion(const OLXMLNodePtr &node);
    explicit OLQuestion(DecodingTag);
    ~OLQuestion() override;

    // The JSON form {"id", "type", "text"}; null when the value is not an object or "id"
    // or "text" has the wrong type.
    static std::shared_ptr<OLQuestion> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

    std::shared_ptr<OLQuestion> copy() const;

    const QString &guid() const { return m_guid; }
    void setGuid(const QString &guid) { m_guid = guid; }
    OLQuestionType type() const { return m_type; }
    void setType(OLQuestionType type) { m_type = type; }
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QString &html() const { return m_html; }
    void setHtml(const QString &html) { m_html = html; }
    // Never null.
    const std::shared_ptr<OLQuestionOptions> &options() const { return m_options; }
    void setOptions(const std::shared_ptr<OLQuestionOptions> &options);
    // The stored responses' values by device (see OLResponseTable).
    const OLResponseTable &responses() const { return m_responses; }
    OLResponseTable &responses() { return m_responses; }
    void setResponses(OLResponseTable responses) { m_responses = std::move(responses); }
    OLResultsChartType chartType() const { return m_chartType; }
    void setChartType(OLResultsChartType type) { m_chartType = type; }
    double liveResultsInterval() const { return m_liveResultsInterval; }
    void setLiveResultsInterval(double seconds) { m_liveResultsInterval = seconds; }
    const QString &repollGuid() const { return m_repollGuid; }
    void setRepollGuid(const QString &guid) { m_repollGuid = guid; }
    const QString &sourceId() const { return m_sourceId; }
    void setSourceId(const QString &id) { m_sourceId = id; }
    qint64 responseGrid() const { return m_responseGrid; }
    void setResponseGrid(qint64 value) { m_responseGrid = value; }
    OLNumberFormatTag numberFormatTag() const { return m_numberFormatTag; }
    void setNumberFormatTag(OLNumberFormatTag tag) { m_numberFormatTag = tag; }
    bool showResultsValue() const { return m_showResultsValue; }
    void setShowResultsValue(bool value) { m_showResultsValue = value; }
    bool hasCorrectAnswerIndicator() const { return m_hasCorrectAnswerIndicator; }
    void setHasCorrectAnswerIndicator(bool value) { m_hasCorrectAnswerIndicator = value; }
    // The exact correct points as read, kept only where the options' rounded value differs.
    const std::optional<double> &correctPointValue() const { return m_correctPointValue; }
    void setCorrectPointValue(const std::optional<double> &value) { m_correctPointValue = value; }
    bool anonymous() const { return m_anonymous; }
    void setAnonymous(bool value) { m_anonymous = value; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool value) { m_readOnly = value; }
    bool firstResponseOnly() const { return m_firstResponseOnly; }
    void setFirstResponseOnly(bool value) { m_firstResponseOnly = value; }
    double incorrectPoints() const { return m_incorrectPoints; }
    void setIncorrectPoints(double points) { m_incorrectPoints = points; }
    bool speedScoring() const { return m_speedScoring; }
    void setSpeedScoring(bool value) { m_speedScoring = value; }
    // Never null.
    const std::shared_ptr<OLChartColors> &chartColors() const { return m_chartColors; }
    void setChartColors(const std::shared_ptr<OLChartColors> &colors);
    const std::shared_ptr<OLHorizontalChartData> &horizontalChartData() const { return m_horizontalChartData; }
    void setHorizontalChartData(const std::shared_ptr<OLHorizontalChartData> &data) { m_horizontalChartData = data; }
    const std::shared_ptr<OLShapePosition> &answerShapePosition() const { return m_answerShapePosition; }
    void setAnswerShapePosition(const std::shared_ptr<OLShapePosition> &position) { m_answerShapePosition = position; }

    // Forwarded to the options.
    double correctPoints() const { return m_options->correctPoints(); }
    // Also drops the exact value kept from reading.
    void setCorrectPoints(double points);
    bool hasCountdownTimer() const { return m_options->hasCountdownTimer(); }
    void setHasCountdownTimer(bool value) { m_options->setHasCountdownTimer(value); }
    qint64 countdownTime() const { return m_options->countdownTime(); }
    void setCountdownTime(qint64 seconds) { m_options->setCountdownTime(seconds); }
    OLShowResultsType showResults() const { return m_options->showResults(); }
    void setShowResults(OLShowResultsType value) { m_options->setShowResults(value); }
    const std::shared_ptr<OLResults> &displayResults() const { return m_options->displayResults(); }
    void setDisplayResults(const std::shared_ptr<OLResults> &results) { m_options->setDisplayResults(results); }
    OLChartValueFormatType chartValueFormat() const { return m_options->chartValueFormat(); }
    void setChartValueFormat(OLChartValueFormatType value) { m_options->setChartValueFormat(value); }

    qint64 responseCount() const { return m_responses.size(); }
    virtual bool hasCorrectAnswers() const;
    // False when anonymous, else hasCorrectAnswers().
    bool includePoints() const;
    virtual bool allowsChartFormatToggle() const;

    virtual OLSlideType slideType() const;
    virtual qint64 maxResultsPerPage() const;

    // Reads one child of the kind's element into the base fields; true when its name is
    // one of the base names (also when its value does not read).
    bool setBaseProperties(const OLXMLNodePtr &element);

    // Stores a text response as addResponse(response) of the dynamic class would.
    void addResponse(const QString &deviceId, const QString &response);
    // Stores the response's values under its device, replacing that device's earlier one.
    virtual void addResponse(const std::shared_ptr<OLResponse> &response);
    void clearResponse(const QString &deviceId);

protected:
    // addResponse(deviceId, response): by default builds a response object and hands it
    // to addResponse(response); a kind that stores text alone overrides it to make none.
    virtual void addTextResponse(const QString &deviceId, const QString &response);

public:
    virtual std::shared_ptr<OLResults> initialResults() const;
    virtual std::shared_ptr<OLResults> results() const;

    // A new element "genericquestiontype" with the base children.
    OLXMLNodePtr baseXMLRepresentation() const;

    static constexpr int kCorrectPointsPrecision = 2;
    static constexpr int kExactPointsPrecision = 4;

protected:
    std::shared_ptr<OLXMLObject> makeEmpty() const override;
    void copyFields(OLXMLObject &target) const override;
    // Reads "id", "type" and "text" from a JSON object into this question.
    bool decodeBaseFields(const OLJsonValue &json);
    // Appends "id", "type" and "text" to a JSON object.
    void encodeBaseFields(OLJsonObject &object) const;

private:
    void setUpDefaults();

    QString m_guid;
    OLQuestionType m_type = OLQuestionType::unknown;
    QString m_text;
    QString m_html;
    std::shared_ptr<OLQuestionOptions> m_options;
    OLResponseTable m_responses;
    OLResultsChartType m_chartType = OLResultsChartType::vertical;
    double m_liveResultsInterval = 5.0;
    QString m_repollGuid;
    QString m_sourceId;
    qint64 m_responseGrid = 0;
    OLNumberFormatTag m_numberFormatTag = OLNumberFormatTag::count;
    bool m_showResultsValue = false;
    bool m_hasCorrectAnswerIndicator = false;
    std::optional<double> m_correctPointValue;
    bool m_anonymous = false;
    bool m_readOnly = false;
    bool m_firstResponseOnly = false;
    double m_incorrectPoints = 0.0;
    bool m_speedScoring = false;
    std::shared_ptr<OLChartColors> m_chartColors;
    std::shared_ptr<OLHorizontalChartData> m_horizontalChartData;
    std::shared_ptr<OLShapePosition> m_answerShapePosition;
};
