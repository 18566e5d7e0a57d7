/*
 * Builds questions that already hold responses, so that the chart tests can show and draw them
 * without running a poll. Each builder returns a new question, which the caller may change freely.
 * Where responses are added, each comes from a device id of its own, and the counts are fixed so
 * that tallies and sort order are known beforehand. The hot-spot builder adds no responses; it
 * paints its own picture and can store one correct area on it.
 */
#pragma once

#include "ZephylTestSupport.h"

#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotAreas.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotGroup.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotQuestion.h"
#include "BVDataObjects/DataObjects/Questions/HotSpot/OLHotSpotRectangleShape.h"
#include "BVDataObjects/DataObjects/Questions/OLMultipleChoiceQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLNumericResponseQuestion.h"
#include "BVDataObjects/DataObjects/Questions/OLShortAnswerQuestion.h"
#include "Zephyl/OLQuestionGenerator.h"

#include <QImage>
#include <QPainter>

// Questions with responses for the chart view's tests.
namespace ZephylChartQuestions {

// Four answers; votes[i] devices chose answer i.
inline std::shared_ptr<OLMultipleChoiceQuestion> multipleChoice(const QList<int> &votes = {5, 3, 8, 1})
{
    auto q = OLQuestionGenerator::multipleChoiceQueston(int(votes.size()), false);
    int device = 0;
    // Responses name the answer by its number from 1. The default votes make 17 devices: 0 to 4
    // choose "1", 5 to 7 choose "2", 8 to 15 choose "3" and 16 chooses "4".
    for (int i = 0; i < votes.size(); ++i)
        for (int n = 0; n < votes.at(i); ++n)
            q->addResponse(QStringLiteral("device-%1").arg(device++), QString::number(i + 1));
    return q;
}

// rows distinct answers, answer k given k + 1 times (so the sort order is known).
inline std::shared_ptr<OLShortAnswerQuestion> shortAnswer(int rows, bool wordCloud = false)
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setText(QStringLiteral("Question 1"));
    q->setWordCloud(wordCloud);
    int device = 0;
    // Three rows give "answer 00" once, "answer 01" twice and "answer 02" three times, six devices
    // in all. The two digits keep the order of the texts the same as that of the numbers up to 99.
    for (int k = 0; k < rows; ++k)
        for (int n = 0; n <= k; ++n)
            q->addResponse(QStringLiteral("device-%1").arg(device++),
                           QStringLiteral("answer %1").arg(k, 2, 10, QLatin1Char('0')));
    return q;
}

inline std::shared_ptr<OLShortAnswerQuestion> wordCloud()
{
    auto q = std::make_shared<OLShortAnswerQuestion>();
    q->setText(QStringLiteral("Question 1"));
    q->setWordCloud(true);
    // Paris comes three times, Lyon twice and the other four once, so the words have different
    // weights.
    const QStringList words = {"Paris", "Lyon", "Paris", "Nice", "Paris", "Lyon", "Marseille", "Bordeaux", "Lille"};
    for (int i = 0; i < words.size(); ++i)
        q->addResponse(QStringLiteral("device-%1").arg(i), words.at(i));
    return q;
}

// The default values hold 2 twice, so five responses make four distinct values.
inline std::shared_ptr<OLNumericResponseQuestion> numeric(const QList<double> &values = {1.5, 2, 2, 3, 4.25})
{
    auto q = std::make_shared<OLNumericResponseQuestion>();
    q->setText(QStringLiteral("Question 1"));
    for (int i = 0; i < values.size(); ++i)
        q->addResponse(QStringLiteral("device-%1").arg(i), QString::number(values.at(i)));
    return q;
}

// A hot-spot question on a picture of the given size, with one stored correct
// rectangle when asked.
inline std::shared_ptr<OLHotSpotQuestion> hotSpot(const QSize &size = QSize(600, 400), bool withArea = false)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(210, 225, 240));
    {
        // The block ends the painter before the image is passed on.
        QPainter p(&image);
        p.setBrush(QColor(90, 140, 200));
        p.drawEllipse(QRect(size.width() / 4, size.height() / 4, size.width() / 2, size.height() / 2));
    }
    auto q = OLQuestionGenerator::hotspotQuestion(image);
    if (withArea) {
        auto group = std::make_shared<OLHotSpotGroup>();
        group->setValueType(OLAnswerValueType::correct);
        auto shape = std::make_shared<OLHotSpotRectangleShape>();
        // In picture pixels: it reaches from 60, 40 to 180, 120 and so lies inside the default
        // picture. A picture smaller than that would not hold it.
        shape->setRect(QRectF(60, 40, 120, 80));
        shape->updateFromRect(QSizeF(size));
        group->shapes().append(shape);
        q->hotSpotAreas()->groups().append(group);
    }
    return q;
}

} // namespace ZephylChartQuestions
