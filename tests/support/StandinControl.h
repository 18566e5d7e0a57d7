#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

class StandinProcess;

// The hosted stand-in's control service, for tests and benchmarks alike: scripts faults,
// seeds state and reads back what the stand-in received. Calls block on the network
// thread's reply (the stand-in answers at once).
class StandinControl {
public:
    struct Reply {
        int status = 0; // 0: no HTTP reply
        QByteArray body;
        bool ok() const { return status >= 200 && status <= 299; }
        // The body's JSON object; empty when it holds none.
        QJsonObject object() const;
    };

    StandinControl() = default;
    explicit StandinControl(const StandinProcess &standin); // its "control" service
    explicit StandinControl(const QString &baseUrl); // "http://127.0.0.1:<port>/"

    bool isValid() const { return !m_baseUrl.isEmpty(); }

    // One call; path is relative to the control service ("faults", "polling/state").
    Reply send(const QByteArray &method, const QString &path, const QByteArray &body = {}) const;
    // One call with a JSON object body (none when empty); the reply's object, empty on failure.
    QJsonObject call(const QByteArray &method, const QString &path, const QJsonObject &body = {}) const;
    QJsonObject get(const QString &path) const { return call("GET", path); }
    QJsonObject post(const QString &path, const QJsonObject &body = {}) const { return call("POST", path, body); }

    // The routes most tests use.
    bool reset() const { return send("POST", QStringLiteral("reset")).ok(); }
    bool addFault(const QJsonObject &rule) const;
    // Signs userId in on the stand-in; the value of its "osterlin_session" cookie, empty on failure.
    QString signIn(const QString &userId = QStringLiteral("instructor-1")) const;
    // Signs userId in and puts the cookie into the shared cookie store for 127.0.0.1;
    // false when the stand-in refused.
    bool signInAndStoreCookie(const QString &userId = QStringLiteral("instructor-1")) const;
    // The logged requests of a service (optionally of one path), in arrival order.
    QJsonArray requests(const QString &service, const QString &path = {}) const;
    // The first region of the production list: every URL points at the stand-in.
    QJsonObject productionRegion() const;

private:
    QString m_baseUrl;
};
