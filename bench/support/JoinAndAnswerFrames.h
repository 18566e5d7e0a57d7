#pragma once

// The frames of 100,000 participants joining and answering, and the channel intake of
// them on one thread: the floor of the Zephyl bar's burst benchmark, run both inside the
// benchmark and in a process of its own (twins/BareChannelIntake.cpp).
#include "BVWebService/WebServices/MobileResponses/OLMobileResponsesWebService.h"
#include "platform/OLNotificationCenter.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <chrono>

inline QString compactJson(const QJsonObject &object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// The frames the stand-in sends for a joining run: bundles of 100 messages, each frame an
// ACK and then its messages, the joins first and then one answer per device.
inline QStringList joinAndAnswerFrames(int devices, bool text)
{
    QList<QString> messages;
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")) + QStringLiteral("+0000");
    for (int i = 1; i <= devices; ++i)
        messages.append(compactJson({{"type", "PARTICIPANT_CONNECTED_TO_SESSION"},
                                     {"deviceId", QStringLiteral("twin-%1").arg(i)},
                                     {"deviceType", "IOS"},
                                     {"deviceOsVersion", "17.0"},
                                     {"appVersion", "1.0"},
                                     {"timeStamp", stamp},
                                     {"fields", QJsonArray()}}));
    const char *keys[] = {"1", "2", "3", "4"};
    const char *words[] = {"alpha", "beta"};
    for (int i = 1; i <= devices; ++i)
        messages.append(compactJson({{"type", "RESPONSE"},
                                     {"deviceId", QStringLiteral("twin-%1").arg(i)},
                                     {"elapsedTime", (i * 7919) % 30000},
                                     {"responses", QJsonArray{QString::fromLatin1(text ? words[i % 2] : keys[i % 4])}}}));
    auto framed = [](const QString &json) { return QString::number(json.size()) + QLatin1Char('|') + json; };
    QStringList frames;
    for (qsizetype first = 0, bundle = 0; first < messages.size(); first += 100, ++bundle) {
        const qsizetype n = std::min<qsizetype>(100, messages.size() - first);
        QString frame =
            framed(compactJson({{"type", "ACK"}, {"id", QStringLiteral("twin-b-%1").arg(bundle)}, {"numberOfMessages", int(n)}}));
        for (qsizetype m = first; m < first + n; ++m)
            frame += framed(messages[m]);
        frames << frame;
    }
    return frames;
}

// The channel-intake benchmark's work on those frames, on the calling thread: parsed,
// bundled, the participants tabled and every answer posted to an observer that counts it.
// Seconds, or -1 when an answer or a participant was lost.
inline double channelIntakeSeconds(const QStringList &frames, int devices)
{
    auto service = OLMobileResponsesWebService::create(QStringLiteral("http://127.0.0.1:1/"));
    auto channel = service->atmosphereService();
    channel->setSendHandler([](const QString &) {});
    std::atomic<int> delivered{0};
    auto token = OLNotificationCenter::defaultCenter().addObserver(kNotificationMobileResponsesResponse,
                                                                   [&](const OLNotification &) { ++delivered; });
    const auto start = std::chrono::steady_clock::now();
    for (const QString &frame : frames)
        channel->processAtmosphereMessage(frame);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    OLNotificationCenter::defaultCenter().removeObserver(token);
    return delivered.load() == devices && service->connectedParticipantCount() == devices ? seconds : -1;
}
