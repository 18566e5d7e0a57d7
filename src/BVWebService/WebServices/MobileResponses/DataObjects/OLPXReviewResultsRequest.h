#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXChartValue.h"
#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class OLQuestion;
class OLResults;

// The results chart to show on participants' devices: one value per result row, in
// chart order.
struct OLPXReviewResultsRequest {
    QString sessionId;
    QList<OLPXChartValuePtr> values;

    OLPXReviewResultsRequest() = default;
    // One value per row of the results: the count when showCount, else the share of the
    // response count as a fraction (0 when there are no responses); the bullet as label
    // when useBullets and the row has one, else the name; the colour by the question's
    // chart-colour mode (the scheme colours or its defined colours, repeating, opaque
    // black without any; or the theme's correct / incorrect / no-value / grey colours).
    OLPXReviewResultsRequest(const QString &sessionId, const OLResults &results, const OLQuestion &question, bool showCount,
                             bool useBullets, const QList<QColor> &schemeColors);

    // "id" and "values" are required.
    static std::optional<OLPXReviewResultsRequest> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
