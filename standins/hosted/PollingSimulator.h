#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class PollingHub;
class QTimer;
struct PollingState;

// Simulated participant devices answering at a chosen rate; their messages go out
// bundled like every other message of the session.
class PollingSimulator : public QObject {
    Q_OBJECT
public:
    enum class Kind { MultipleChoice, Text, Numeric, HotSpot };

    struct Run {
        int id = 0;
        QString sessionId;
        int devices = 0;
        double ratePerSecond = 0; // 0: all at once
        Kind kind = Kind::MultipleChoice;
        QStringList choices;
        int maxKeys = 1;
        QStringList texts;
        double min = 0;
        double max = 100;
        bool join = false;
        QString devicePrefix;
        quint32 seed = 1;

        int sent = 0;
        qint64 startedMs = 0;
        qint64 finishedMs = -1;
        QRandomGenerator random;
    };

    PollingSimulator(PollingState &state, PollingHub &hub, QObject *parent = nullptr);

    static constexpr int kMaxDevices = 100000;

    // From the control body; an error text on failure. The new run's ID.
    std::optional<int> start(const QString &sessionId, const QJsonObject &body, QString *error);
    QJsonArray runs(int id) const; // id 0: all
    void stopSession(const QString &sessionId);
    void reset();

private:
    void tick();
    void emitAnswers(Run &run, int count);
    QString answer(Run &run, int device);

    PollingState &m_state;
    PollingHub &m_hub;
    QTimer *m_timer;
    std::vector<Run> m_runs;
    int m_nextId = 1;
};
