#pragma once

#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>

class OLMobileResponsesWebService;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

// Where window renders go for a person to look at.
QString zephylRenderPath(const QString &name);
// Renders a widget (a whole window) into build/tests/output/windows/<name>.png.
void zephylRender(QWidget *widget, const QString &name);

// Answers every alert that shows with its first button, recording the messages.
class AlertResponder {
public:
    AlertResponder();
    ~AlertResponder();
    QStringList messages() const { return m_messages; }

private:
    std::unique_ptr<QObject> m_timer;
    QStringList m_messages;
};

// Puts the Zephyl settings back to their defaults and empties the Zephyl session.
void resetZephylState();

// The hosted stand-in with a signed-in presenter, the region pointing at it and, after
// connect(), a running hosted session "Z-1" with its presenter socket.
class ZephylHostedFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Authenticates the real mobile-response client and creates the session.
    bool connect(const QString &sessionId = QStringLiteral("Z-1"));
    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    QJsonObject sessionState();
    QJsonArray uploads();

    std::unique_ptr<StandinProcess> standin;
    StandinControl m_control;
    std::shared_ptr<OLMobileResponsesWebService> client;
    QString sessionId;
};
