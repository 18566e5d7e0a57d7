#pragma once

#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkCookie>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>

class OLAlertWindowController;
class ProgramDriver;
class QWidget;

// Renders a widget (a whole window) into build/tests/output/windows/<name>.png.
void webRender(QWidget *widget, const QString &name);

// Acts on the innermost alert once it shows, from the main loop.
void whenWebAlertShows(std::function<void(OLAlertWindowController &)> action);

// The last "Dashboard: ..." line a program on the offscreen platform printed, and a
// wait for one that contains `part`.
QString dashboardLine(const ProgramDriver &program);
bool waitForDashboard(const ProgramDriver &program, const QString &part, int timeoutMs = 60000);

// The lines the add-in stand-in child writes into its report file (BWA_STANDIN_REPORT),
// and how many of them say it started.
QStringList addInReport(const QString &path);
int startedAddIns(const QString &path);

// A PowerPoint installation where the probe list (a setting of the shared preferences)
// looks for one, as on a presenter's machine; a probe list without one when `installed`
// is false.
void installPowerPoint(bool installed = true);


// The settings controller on the domain both applications share, with defaults.
void useSharedSettingsDomain();
// The clicker listener of this process and of the programs it starts takes a free
// port, never the default one that parallel tests would share.
void useFreeClickerPort();
// The same for the add-in application's socket server, which the add-in's messages reach.
void useFreePowerPointSocketPort();

// The control connection of the helper stand-in that a program started; the stand-in
// writes its control port into the file named by BV_CLIKRA_STANDIN_INFO.
class ClickerHelperControl {
public:
    bool connect(const QString &infoPath, int timeoutMs);
    // One command, answered "OK".
    bool command(const QByteArray &line, int timeoutMs);
    // Waits for an event line (from the `from`-th line on) that contains `part`.
    bool waitForLine(const QByteArray &part, int timeoutMs, qsizetype from = 0);
    qsizetype lineCount() const { return m_lines.size(); }

private:
    QTcpSocket m_socket;
    QList<QByteArray> m_lines;
};

// The hosted stand-in, its first production region made current and saved as the
// selected region, and the configuration pointing the regions service at it (in
// this process and in the shared preferences file, for the programs a test starts).
class HostedWebFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QJsonObject control(const QByteArray &method, const QString &path, const QJsonObject &body = {});
    // A live sign-in cookie of the default user ("Ada Lovelace").
    QNetworkCookie signInCookie();
    // The logged requests of a service (optionally of one path).
    QJsonArray requests(const QString &service, const QString &path = QString());
    // Whether the stored form of the stored cookie sets works on this machine.
    bool storedCookiesWork();
    // Removes the crash-reporting address tests set and the reports the programs wrote.
    static void forgetCrashReports();

    std::unique_ptr<StandinProcess> standin;
    StandinControl m_control;
};
