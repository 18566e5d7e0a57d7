// The hosted stand-in's participants who answer every question (scripts/run's
// "--simulated-participants"), as the web application's runs meet them.
#include "support/TestSupport.h"

#include "platform/OLNetwork.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#ifdef BV_HOSTED_STANDIN

namespace {
// Sends one JSON request and blocks until the reply is there. Cookie handling is off, so nothing
// another request stored goes along. The headers come by value, so adding the content type leaves
// the caller's list alone.
OLHttpResponse send(const QString &url, const QByteArray &method, const QJsonObject &body, OLHeaderList headers = {})
{
    OLHttpRequest request;
    request.url = QUrl(url);
    request.method = method;
    request.handleCookies = false;
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    request.headers = headers;
    return OLNetwork::shared().sendSync(request);
}
} // namespace

// Two questions are opened one after the other in one session. For each the test waits until a
// further run reports four answers sent, then it counts the participants of the session.
TEST(SimulatedParticipants, JoinOnceAndAnswerEveryQuestionThatOpens)
{
    StandinProcess standin(QStringLiteral(BV_HOSTED_STANDIN), {QStringLiteral("--simulated-participants"), QStringLiteral("4")});
    ASSERT_TRUE(standin.isRunning());
    const QString control = standin.baseUrl(QStringLiteral("control"));
    // The requests here carry few headers and no cookies, so the header check and the sign-in are
    // switched off before the session is made.
    ASSERT_EQ(send(control + "config", "POST", {{"checkHeaders", false}}).statusCode, 200);
    ASSERT_EQ(send(control + "polling/config", "POST", {{"requireSignIn", false}}).statusCode, 200);
    ASSERT_EQ(send(control + "polling/sessions", "POST", {{"id", "S-1"}}).statusCode, 200);

    const QString open =
        standin.baseUrl(QStringLiteral("polling")) + QStringLiteral("instructor-polling/session/S-1/presentation/polling");
    const QJsonObject choice{
        {"question", QJsonObject{{"type", "MULTIPLE_CHOICE"}, {"text", "Question 1"}, {"responseLimit", 1}}}};
    ASSERT_EQ(send(open, "PUT", choice, {{"Api-Version", "02"}}).statusCode, 200);
    // Asks for the list afresh on each call. A reply that is not a JSON object gives an empty
    // array, so the waits below simply try again.
    auto runs = [&] {
        OLHttpRequest request;
        request.url = QUrl(control + QStringLiteral("polling/simulate"));
        request.handleCookies = false;
        return QJsonDocument::fromJson(OLNetwork::shared().sendSync(request).body).object().value("runs").toArray();
    };
    // The exact count matters: a second run for the same question would keep this wait from
    // succeeding.
    ASSERT_TRUE(waitFor([&] { return runs().size() == 1 && runs().at(0).toObject().value("sent").toInt() == 4; }, 20000));

    const QJsonObject text{{"question", QJsonObject{{"type", "TEXT"}, {"scoringType", "SHORT_ANSWER"}, {"text", "Question 2"}}}};
    ASSERT_EQ(send(open, "PUT", text, {{"Api-Version", "02"}}).statusCode, 200);
    // The first run stays in the list, so the second question's run is at index 1.
    ASSERT_TRUE(waitFor([&] { return runs().size() == 2 && runs().at(1).toObject().value("sent").toInt() == 4; }, 20000));

    // The same four devices throughout.
    OLHttpRequest state;
    state.url = QUrl(control + QStringLiteral("polling/state"));
    state.handleCookies = false;
    const QJsonArray sessions =
        QJsonDocument::fromJson(OLNetwork::shared().sendSync(state).body).object().value("sessions").toArray();
    ASSERT_EQ(sessions.size(), 1);
    // Joining again for the second question would have left eight participants here.
    EXPECT_EQ(sessions.at(0).toObject().value("participants").toArray().size(), 4);
}

#endif
