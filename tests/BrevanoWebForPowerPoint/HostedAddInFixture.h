#pragma once

// The hosted stand-in for the add-in application's windows: its region current and
// stored, an instructor signed in on it (cookie and account), and the desktop's URL
// opener recording what the application opens.

#include "BVDataObjects/Account/OLAccountInfo.h"
#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVSettings/Settings/OLSettingsController.h"
#include "BVWebService/WebServices/OLServerUserInfo.h"
#include "BVWebService/WebServices/Regions/OLServerURLs.h"
#include "platform/OLConfiguration.h"
#include "platform/OLCookieStore.h"
#include "platform/OLPreferences.h"
#include "platform/OLWorkspace.h"
#include "support/StandinControl.h"
#include "support/StandinValues.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QUrlQuery>

#include <memory>
#include <vector>

class HostedAddInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin = std::make_unique<StandinProcess>(QStringLiteral(BV_HOSTED_STANDIN));
        ASSERT_TRUE(standin->isRunning()) << standin->output().toStdString();
        control = StandinControl(*standin);
        OLCookieStore::shared().deleteAllCookies();
        const QString regionsUrl = standin->baseUrl(QStringLiteral("regions")) + QStringLiteral("api/");
        OLConfiguration::set(QStringLiteral("regionsProductionUrl"), regionsUrl);
        const auto settings = OLSettingsController::sharedInstance();
        settings->setSettingsGroup(OLPreferences::sharedDomain());
        settings->registerDefaults();
        region = standinRegion(control);
        ASSERT_TRUE(region);
        OLServerURLs::setCurrentRegion(region);
        settings->systemSettings()->setSelectedRegion(region);
        m_previousOpener = OLWorkspace::setUrlOpener([this](const QUrl &url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override
    {
        OLWorkspace::setUrlOpener(m_previousOpener);
        OLCookieStore::shared().deleteAllCookies();
        OLAccountInfo::sharedInfo()->setAccount(nullptr);
        OLServerURLs::setCurrentRegion(nullptr);
        standin.reset();
    }

    // The default instructor signed in on the stand-in, as after a sign-in.
    void signIn()
    {
        ASSERT_TRUE(control.signInAndStoreCookie());
        OLAccountInfo::sharedInfo()->setAccount(
            *OLJsonCoding::objectFromJsonString<OLServerUserInfoPtr>(QStringLiteral(R"({"id":"instructor-1"})")));
    }
    QJsonObject post(const QString &path, const QJsonObject &body) { return control.post(path, body); }
    // The "next" address of a one-time sign-in link of the account server.
    static QString nextOf(const QUrl &url) { return QUrlQuery(url).queryItemValue(QStringLiteral("next"), QUrl::FullyDecoded); }
    // The callbacks the account server was asked to sign, in order.
    QStringList signedCallbacks()
    {
        QStringList callbacks;
        for (const QJsonValue entry : control.requests(QStringLiteral("account"), QStringLiteral("authenticateApi/request"))) {
            const QJsonObject request = entry.toObject();
            const QJsonObject body = QJsonDocument::fromJson(request.value(QStringLiteral("body")).toString().toUtf8()).object();
            callbacks << body.value(QStringLiteral("callback")).toString();
        }
        return callbacks;
    }

    std::unique_ptr<StandinProcess> standin;
    StandinControl control;
    OLRegionPtr region;
    std::vector<QUrl> opened;

private:
    OLWorkspace::UrlOpener m_previousOpener;
};
