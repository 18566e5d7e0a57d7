/*
 * Holds what the question kinds have in common: copying from the model, the JSON members and the
 * HTML page. toJson() and decodedQuestion() leave the members to writeFields() and readFields(),
 * which derived kinds extend by calling the base version first and then handling their own. The
 * page is put together from a start, a question and an end part, so a derived kind can insert its
 * content before the end.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXHtml.h"

OLPXQuestion::OLPXQuestion() = default;

OLPXQuestion::OLPXQuestion(const OLQuestion &question)
    : m_questionId(question.guid()), m_text(question.text()), m_anonymous(question.anonymous())
{
    // With points switched off the member is emptied, not set to 0, and writeFields() then leaves
    // "points" out.
    if (question.includePoints())
        m_points = question.options()->correctPoints();
    else
        m_points.reset();
    // The model's own HTML is the application's; the plain text is the presenter's
    // and is escaped before it becomes markup on participants' devices.
    m_html = question.html().isEmpty() ? QStringLiteral("<p>") + OLPXHtml::escapedText(m_text) + QStringLiteral("</p>")
                                       : question.html();
}

OLPXQuestion::~OLPXQuestion() = default;

std::shared_ptr<OLPXQuestion> OLPXQuestion::fromJson(const OLJsonValue &json) { return decodedQuestion<OLPXQuestion>(json); }

// writeFields() is virtual, so a call through a base pointer still writes the members of the
// actual kind.
OLJsonValue OLPXQuestion::toJson() const
{
    OLJsonObjectEncoder encoder;
    writeFields(encoder);
    return encoder.value();
}

// Overrides must call this first to fill the common members. Missing members take the defaults
// given here, so a sparse object can still be read.
void OLPXQuestion::readFields(OLJsonObjectDecoder &decoder)
{
    m_questionId = decoder.optionalString(QStringLiteral("id"));
    // A missing value reads as 0, although writing leaves it out when there is none; a question
    // without points therefore comes back from JSON with 0 points.
    m_points = decoder.optional<double>(QStringLiteral("points"), 0.0);
    m_html = decoder.optionalString(QStringLiteral("html"));
    m_text = decoder.optionalString(QStringLiteral("text"));
    m_anonymous = decoder.optional<bool>(QStringLiteral("anonymous"), false);
    m_firstResponseOnly = decoder.optional<bool>(QStringLiteral("firstResponseOnly"), false);
    // The default is one response, not zero.
    m_responseLimit = decoder.optional<qint64>(QStringLiteral("responseLimit"), 1);
    m_allowDuplicates = decoder.optional<bool>(QStringLiteral("allowDuplicates"), false);
    const auto type = decoder.lenientString(QStringLiteral("type"));
    // A text that matches no known kind becomes unknown instead of failing the question, so a kind
    // added elsewhere does not stop the rest from being read.
    m_type = type ? fromRawValue<OLPXQuestionType>(*type).value_or(OLPXQuestionType::unknown) : OLPXQuestionType::unknown;
    const auto scoring = decoder.lenientString(QStringLiteral("scoringType"));
    m_scoringType =
        scoring ? fromRawValue<OLPXScoringType>(*scoring).value_or(OLPXScoringType::unknown) : OLPXScoringType::unknown;
    // Stays without a value when missing, which keeps "no files member" apart from an empty list
    // when the question is written again.
    m_files = decoder.absentable<QStringList>(QStringLiteral("files"));
}

// The keys must match those in readFields(). Only points and files can be left out; the other
// members are written even when they hold their defaults.
void OLPXQuestion::writeFields(OLJsonObjectEncoder &encoder) const
{
    encoder.add(QStringLiteral("id"), m_questionId);
    encoder.addIfPresent(QStringLiteral("points"), m_points);
    encoder.add(QStringLiteral("html"), m_html);
    encoder.add(QStringLiteral("text"), m_text);
    encoder.add(QStringLiteral("anonymous"), m_anonymous);
    encoder.add(QStringLiteral("firstResponseOnly"), m_firstResponseOnly);
    encoder.add(QStringLiteral("responseLimit"), m_responseLimit);
    encoder.add(QStringLiteral("allowDuplicates"), m_allowDuplicates);
    encoder.add(QStringLiteral("type"), toRawValue(m_type));
    encoder.add(QStringLiteral("scoringType"), toRawValue(m_scoringType));
    encoder.addIfPresent(QStringLiteral("files"), m_files);
}

QString OLPXQuestion::generatedHTML() const { return startHTML() + questionHTML() + endHTML(); }

// Leaves the html, body and div elements open for the parts that follow, so the result is valid
// only once endHTML() is appended. The base target makes links open in a new window.
QString OLPXQuestion::startHTML() const
{
    return QStringLiteral("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
                          "<head>\n"
                          "<title></title>\n"
                          "<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\" />\n"
                          "<base target='_blank' />\n"
                          "</head>\n"
                          "<body style=\"font-size: 22px;\">\n"
                          "<div style=\"word-wrap: break-word;\">\n");
}

// Uses the plain text, escaped here, and not m_html, which may already contain markup.
QString OLPXQuestion::questionHTML() const
{
    return QStringLiteral("<div style=\"padding-bottom:14px; font-family: Tahoma; font-size: 30px;\">")
           + OLPXHtml::escapedText(m_text) + QStringLiteral("</div>\n");
}

// Closes the three elements that startHTML() left open, innermost first; whatever is placed
// between the two must close its own elements.
QString OLPXQuestion::endHTML() const { return QStringLiteral("</div>\n</body>\n</html>"); }
