/*
 * Plays a crowd of answering devices by queueing generated messages on the hub. start() checks a
 * JSON description, turns it into a run and optionally queues join messages; from then on a shared
 * timer calls tick(), which works out how many answers each unfinished run owes and has them built
 * and queued. A run's own seeded random generator makes its answers repeatable. Finished runs stay
 * in the list for runs() to report until reset().
 */
#include "PollingSimulator.h"

#include "JsonBody.h"
#include "PollingFrame.h"
#include "PollingHub.h"
#include "PollingState.h"
#include "StandinState.h"

#include <QDateTime>
#include <QTimer>

#include <cmath>

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

std::optional<QStringList> textList(const QJsonValue &value)
{
    // The list is accepted whole or not at all: one item that isn't text rejects it, and so does
    // an empty array. Callers can therefore pick from the result without checking for emptiness.
    if (!value.isArray() || value.toArray().isEmpty())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

// The keys a device sends for the open question's choices, "1" to "4" without one.
QStringList defaultChoices(const PollingState &state, const QString &sessionId)
{
    QStringList keys;
    // An unknown session isn't an error here; it ends in the same fallback keys as a question
    // whose answers carry no usable transmitValue.
    const auto found = state.sessions.constFind(sessionId);
    if (found != state.sessions.constEnd() && found->question) {
        for (const QJsonValue answer : found->question->value(QStringLiteral("answers")).toArray()) {
            const QString key = answer.toObject().value(QStringLiteral("transmitValue")).toString();
            if (!key.isEmpty())
                keys.append(key);
        }
    }
    if (keys.isEmpty())
        keys = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};
    return keys;
}

} // namespace

PollingSimulator::PollingSimulator(PollingState &state, PollingHub &hub, QObject *parent)
    : QObject(parent), m_state(state), m_hub(hub), m_timer(new QTimer(this))
{
    // The interval sets how finely answers are spread, not how many are sent. At 1000 per second
    // about ten fall due per tick and are queued together.
    m_timer->setInterval(10);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &PollingSimulator::tick);
}

std::optional<int> PollingSimulator::start(const QString &sessionId, const QJsonObject &body, QString *error)
{
    Run run;
    // The number is taken before the checks, so a refused description uses one up too.
    run.id = m_nextId++;
    run.sessionId = sessionId;
    const auto devices = JsonBody::count(body.value(QStringLiteral("devices")));
    if (!devices || *devices < 1 || *devices > kMaxDevices) {
        *error = QStringLiteral("\"devices\" must be an integer from 1 to %1").arg(kMaxDevices);
        return std::nullopt;
    }
    run.devices = int(*devices);
    const QJsonValue rate = body.value(QStringLiteral("ratePerSecond"));
    // A missing rate keeps the run's default. A rate of 0 is allowed and means that all devices
    // answer at once.
    if (!rate.isUndefined()) {
        if (!rate.isDouble() || !std::isfinite(rate.toDouble()) || rate.toDouble() < 0) {
            *error = QStringLiteral("\"ratePerSecond\" must be a number >= 0");
            return std::nullopt;
        }
        run.ratePerSecond = rate.toDouble();
    }
    const QString kind = body.value(QStringLiteral("kind")).toString(QStringLiteral("multipleChoice"));
    if (kind == QLatin1String("multipleChoice"))
        run.kind = Kind::MultipleChoice;
    else if (kind == QLatin1String("text"))
        run.kind = Kind::Text;
    else if (kind == QLatin1String("numeric"))
        run.kind = Kind::Numeric;
    else if (kind == QLatin1String("hotspot"))
        run.kind = Kind::HotSpot;
    else {
        *error = QStringLiteral("\"kind\" must be multipleChoice, text, numeric or hotspot");
        return std::nullopt;
    }
    if (body.contains(QStringLiteral("choices"))) {
        auto choices = textList(body.value(QStringLiteral("choices")));
        if (!choices) {
            *error = QStringLiteral("\"choices\" must be a non-empty array of texts");
            return std::nullopt;
        }
        run.choices = *choices;
    } else {
        run.choices = defaultChoices(m_state, sessionId);
    }
    const QJsonValue maxKeys = body.value(QStringLiteral("maxKeys"));
    if (!maxKeys.isUndefined()) {
        const auto n = JsonBody::count(maxKeys);
        if (!n || *n < 1 || *n > 10) {
            *error = QStringLiteral("\"maxKeys\" must be an integer from 1 to 10");
            return std::nullopt;
        }
        run.maxKeys = int(*n);
    }
    run.texts = {QStringLiteral("alpha"), QStringLiteral("beta")};
    if (body.contains(QStringLiteral("texts"))) {
        auto texts = textList(body.value(QStringLiteral("texts")));
        if (!texts) {
            *error = QStringLiteral("\"texts\" must be a non-empty array of texts");
            return std::nullopt;
        }
        run.texts = *texts;
    }
    // The second letter tells the two keys apart, 'i' for "min" and otherwise "max". A key that is
    // missing leaves the default in place.
    for (const char *key : {"min", "max"}) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (value.isUndefined())
            continue;
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            *error = QStringLiteral("\"%1\" must be a number").arg(QLatin1String(key));
            return std::nullopt;
        }
        (key[1] == 'i' ? run.min : run.max) = value.toDouble();
    }
    // Checked after both were read, so a lone "min" is also compared with the default upper bound.
    if (run.min > run.max) {
        *error = QStringLiteral("\"min\" must not be above \"max\"");
        return std::nullopt;
    }
    const QJsonValue join = body.value(QStringLiteral("join"));
    if (!join.isUndefined() && !join.isBool()) {
        *error = QStringLiteral("\"join\" must be true or false");
        return std::nullopt;
    }
    run.join = join.toBool(false);
    run.devicePrefix = body.value(QStringLiteral("devicePrefix")).toString(QStringLiteral("sim-"));
    const auto seed = JsonBody::count(body.value(QStringLiteral("seed")));
    // Without a usable seed the run number serves, so successive runs differ. Giving the same seed
    // and the same settings repeats the answers.
    run.seed = seed ? quint32(*seed) : quint32(run.id);
    run.random.seed(run.seed);
    run.startedMs = nowMs();

    if (run.join) {
        // Devices join before they answer, in bundles of their own.
        QList<QString> joins;
        joins.reserve(run.devices);
        // The session may be missing. The join messages are then still queued, but no participant
        // is recorded.
        PollingSession *session = m_state.session(sessionId);
        for (int i = 0; i < run.devices; ++i) {
            const QString deviceId = run.devicePrefix + QString::number(i + 1);
            QJsonObject message{{QStringLiteral("type"), QStringLiteral("PARTICIPANT_CONNECTED_TO_SESSION")},
                                {QStringLiteral("deviceId"), deviceId},
                                {QStringLiteral("deviceType"), QStringLiteral("IOS")},
                                {QStringLiteral("deviceOsVersion"), QStringLiteral("17.0")},
                                {QStringLiteral("appVersion"), QStringLiteral("1.0")},
                                {QStringLiteral("timeStamp"), StandinState::jsonDate()},
                                {QStringLiteral("fields"), QJsonArray()}};
            if (session)
                session->participants.insert(deviceId, message);
            joins.append(PollingFrame::compactJson(message));
        }
        // Queued before the first tick() below, so that no device answers ahead of its join.
        m_hub.enqueue(sessionId, joins);
    }
    m_runs.push_back(std::move(run));
    // The first answers go out right away instead of one interval later. This call can also stop
    // the timer when nothing is left, which is why the timer is started only afterwards; a
    // needless start ends at the next tick.
    tick();
    if (!m_timer->isActive())
        m_timer->start();
    return m_runs.back().id;
}

void PollingSimulator::tick()
{
    bool busy = false;
    const qint64 now = nowMs();
    for (Run &run : m_runs) {
        if (run.finishedMs >= 0)
            continue;
        // The amount due comes from the elapsed time, not from counting ticks, so late ticks are
        // caught up. At 5 per second, 450 ms give floor(2.25) + 1 = 3. The added one makes the
        // first answer due immediately, and the device count caps the total.
        int due = run.devices;
        if (run.ratePerSecond > 0)
            due = int(std::min<double>(run.devices, std::floor(double(now - run.startedMs) * run.ratePerSecond / 1000.0) + 1));
        if (due > run.sent)
            emitAnswers(run, due - run.sent);
        if (run.sent >= run.devices)
            run.finishedMs = nowMs();
        else
            busy = true;
    }
    // One timer serves all runs, so it stops only when none of them has answers left.
    if (!busy)
        m_timer->stop();
}

void PollingSimulator::emitAnswers(Run &run, int count)
{
    QList<QString> messages;
    messages.reserve(count);
    // Device numbers start at 1 and go on from what was sent: with 3 sent and a count of 2,
    // devices 4 and 5 answer. They match the names given to joining devices.
    for (int i = 0; i < count; ++i)
        messages.append(answer(run, run.sent + i + 1));
    run.sent += count;
    m_hub.enqueue(run.sessionId, messages);
}

// The order of the random draws is part of what a seed reproduces; an added or moved draw changes
// all later answers of the run.
QString PollingSimulator::answer(Run &run, int device)
{
    QJsonObject message{{QStringLiteral("type"), QStringLiteral("RESPONSE")},
                        {QStringLiteral("deviceId"), run.devicePrefix + QString::number(device)},
                        {QStringLiteral("elapsedTime"), int(run.random.bounded(30000))}};
    switch (run.kind) {
    case Kind::MultipleChoice: {
        // Distinct keys in choice order, between 1 and maxKeys of them.
        const int keys = 1 + int(run.random.bounded(std::min<int>(run.maxKeys, int(run.choices.size()))));
        QStringList pool = run.choices;
        QList<bool> chosen(pool.size(), false);
        // Repeated picks are drawn again. The loop ends because the key count is capped by the
        // number of choices: maxKeys 3 with 2 choices gives 1 or 2 keys.
        for (int k = 0; k < keys;) {
            const int pick = int(run.random.bounded(int(pool.size())));
            if (!chosen[pick]) {
                chosen[pick] = true;
                ++k;
            }
        }
        QJsonArray responses;
        for (qsizetype i = 0; i < pool.size(); ++i) {
            if (chosen[i])
                responses.append(pool[i]);
        }
        message.insert(QStringLiteral("responses"), responses);
        break;
    }
    case Kind::Text:
        message.insert(QStringLiteral("responses"), QJsonArray{run.texts[int(run.random.bounded(int(run.texts.size())))]});
        break;
    case Kind::Numeric: {
        // The value is rounded to two decimals before it becomes text: 2.34567 turns into 235
        // hundredths and is sent as "2.35".
        const double value = run.min + run.random.generateDouble() * (run.max - run.min);
        message.insert(QStringLiteral("responses"), QJsonArray{QString::number(std::round(value * 100) / 100, 'g', 15)});
        break;
    }
    case Kind::HotSpot:
        // Both coordinates lie from 0 up to but not including 1, and they travel in
        // "pointResponse" in place of a "responses" array.
        message.insert(QStringLiteral("pointResponse"), QJsonObject{{QStringLiteral("x"), run.random.generateDouble()},
                                                                    {QStringLiteral("y"), run.random.generateDouble()}});
        break;
    }
    return PollingFrame::compactJson(message);
}

// An ID of 0 selects all runs, and an unknown one gives an empty array. An unfinished run reports
// null as its end time.
QJsonArray PollingSimulator::runs(int id) const
{
    QJsonArray list;
    for (const Run &run : m_runs) {
        if (id != 0 && run.id != id)
            continue;
        list.append(QJsonObject{{QStringLiteral("runId"), run.id},
                                {QStringLiteral("sessionId"), run.sessionId},
                                {QStringLiteral("devices"), run.devices},
                                {QStringLiteral("sent"), run.sent},
                                {QStringLiteral("done"), run.finishedMs >= 0},
                                {QStringLiteral("startedMs"), double(run.startedMs)},
                                {QStringLiteral("finishedMs"),
                                 run.finishedMs < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(double(run.finishedMs))}});
    }
    return list;
}

// Runs are only marked as finished, not erased, so they still show how many answers were sent
// before the stop. The timer notices at its next tick.
void PollingSimulator::stopSession(const QString &sessionId)
{
    for (Run &run : m_runs) {
        if (run.sessionId == sessionId && run.finishedMs < 0)
            run.finishedMs = nowMs();
    }
}

void PollingSimulator::reset()
{
    m_timer->stop();
    // The run counter isn't set back, so later runs don't reuse the numbers of the dropped ones.
    m_runs.clear();
}
