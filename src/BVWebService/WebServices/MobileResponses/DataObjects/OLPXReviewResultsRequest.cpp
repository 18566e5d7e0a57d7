/*
 * Builds the results chart for participants' devices from the model's results, and carries it to
 * and from JSON. The constructor settles the colour mode, the palette and whether the question has
 * correct answers once, then makes a chart value from each row that is not null. rowColor() picks
 * the colour of a single row from those settings.
 */
#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXReviewResultsRequest.h"

#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/DataObjects/Results/OLResults.h"
#include "BVDataObjects/Extensions/OLColor.h"

namespace {
// The two correctness modes go by the flags and ignore the palette; the other two go by the row's
// index and wrap around, so with 3 colours the row at index 4 takes the colour at index 1.
QColor rowColor(OLChartColorType colorType, const QList<QColor> &palette, qsizetype index, bool questionHasCorrect,
                bool rowIsCorrect)
{
    switch (colorType) {
    case OLChartColorType::correctIncorrect:
        // Without this case, every row of a question that has no correct answer would be coloured
        // as incorrect.
        if (!questionHasCorrect)
            return OLColor::noValue();
        return rowIsCorrect ? OLColor::correct() : OLColor::incorrect();
    case OLChartColorType::correctOnly:
        return questionHasCorrect && rowIsCorrect ? OLColor::correct() : OLColor::customGray4();
    case OLChartColorType::scheme:
    case OLChartColorType::defined:
        break;
    }
    // This must come before the modulo below, which would divide by zero on an empty palette.
    if (palette.isEmpty())
        return QColor::fromRgbF(0, 0, 0, 1);
    return palette.at(index % palette.size());
}
} // namespace

OLPXReviewResultsRequest::OLPXReviewResultsRequest(const QString &sessionId, const OLResults &results, const OLQuestion &question,
                                                   bool showCount, bool useBullets, const QList<QColor> &schemeColors)
    : sessionId(sessionId)
{
    const auto &chartColors = question.chartColors();
    // A question without chart colours of its own is drawn in the scheme colours.
    const OLChartColorType colorType = chartColors ? chartColors->colorType() : OLChartColorType::scheme;
    QList<QColor> palette;
    if (colorType == OLChartColorType::scheme)
        palette = schemeColors;
    else if (colorType == OLChartColorType::defined && chartColors)
        palette = chartColors->definedColors();
    const bool hasCorrect = question.hasCorrectAnswers();
    const qint64 responseCount = results.responseCount();

    values.reserve(results.results().size());
    for (qsizetype i = 0; i < results.results().size(); ++i) {
        const auto &row = results.results().at(i);
        // The index still advances past a null row, so the rows after it keep their palette
        // colours.
        if (!row)
            continue;
        // Just one of the two is set for a row. With 3 of 12 responses it is a count of 3 or a
        // share of 0.25.
        std::optional<qint64> count;
        std::optional<double> percent;
        if (showCount)
            count = row->count();
        else // no responses yet shows as 0, never as NaN (which would not encode)
            percent = responseCount > 0 ? double(row->count()) / double(responseCount) : 0.0;
        const QString label = useBullets && row->bullet() ? *row->bullet() : row->name();
        values.append(std::make_shared<OLPXChartValue>(count, percent,
                                                       rowColor(colorType, palette, i, hasCorrect, row->isCorrect()), label));
    }
}

std::optional<OLPXReviewResultsRequest> OLPXReviewResultsRequest::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    OLPXReviewResultsRequest request;
    request.sessionId = decoder.requiredString(QStringLiteral("id"));
    request.values = decoder.required<QList<OLPXChartValuePtr>>(QStringLiteral("values"));
    if (decoder.failed())
        return std::nullopt;
    return request;
}

OLJsonValue OLPXReviewResultsRequest::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("id"), sessionId);
    encoder.add(QStringLiteral("values"), values);
    return encoder.value();
}
