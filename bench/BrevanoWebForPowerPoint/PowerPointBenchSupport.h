#pragma once

#include "PowerPointSetup/OLAddInMacro.h"
#include "PowerPointSetup/OLPowerPointMessenger.h"
#include "PowerPointSetup/OLPowerPointProxy.h"
#include "PowerPointSetup/OLPowerPointSocketServer.h"

#include "BVCharts/Charts/OLChartGenerator.h"
#include "BVDataObjects/DataObjects/QuestionLists/OLQuestionList.h"
#include "BVDataObjects/DataObjects/Questions/OLQuestion.h"
#include "BVDataObjects/Utilities/OLGlobalPaths.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointUtility.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionsContainer.h"
#include "platform/OLAppleScript.h"
#include "platform/OLConfiguration.h"
#include "support/StandinControl.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

// The PowerPoint stand-in holding these slides, its add-in answering over TCP into this
// process's messenger; null when it did not start.
inline std::unique_ptr<StandinProcess> startBenchPowerPoint(const QJsonArray &slides)
{
    OLConfiguration::set(OLAppleScript::kRunnerPathKey, QStringLiteral(BV_OSASCRIPT_STANDIN));
    OLConfiguration::set(OLPowerPointVersionsContainer::kPowerPointBundlePathsKey,
                         QStringList{QStringLiteral(BV_POWERPOINT_BUNDLE)});
    OLConfiguration::set(OLGlobalPaths::kPowerPointHomeKey, testRoot() + QStringLiteral("/Library"));
    QDir().mkpath(OLGlobalPaths::powerPoint2016ChartsDirectory());
    OLChartGenerator::sharedGenerator()->load(OLGlobalPaths::powerPoint2016ChartsDirectory());
    OLPowerPointUtility::setSharedUtility(std::make_shared<OLPowerPointUtility>());
    auto powerPoint = std::make_unique<StandinProcess>(
        QStringLiteral(BV_POWERPOINT_STANDIN), QStringList{QStringLiteral("--shared-lib"), QStringLiteral(BV_OLSHAREDLIB_COPY)});
    // The configuration, chart generator and shared utility set above stay in place on this null
    // return, but no server has been started.
    if (!powerPoint->isRunning())
        return nullptr;
    StandinControl(*powerPoint).post(QStringLiteral("deck"), {{QStringLiteral("slides"), slides}});
    auto server = OLPowerPointMessenger::sharedMessenger()->socketServer();
    // Port 0 lets the system pick a free port, so the number to pass on is known only from
    // listeningPort() after this call.
    server->startServer(0);
    OLPowerPointProxy::sharedProxy()->runMacro(OLAddInMacro::setUseSocket(true, server->listeningPort()));
    return powerPoint;
}

// A question's list XML as the add-in stores it on its slide, results shown.
inline QString benchQuestionXml(const std::shared_ptr<OLQuestion> &question)
{
    // This changes the caller's own question, which keeps the setting after the temporary list is
    // gone.
    question->setShowResultsValue(true);
    OLQuestionList list;
    list.questions().append(question);
    return list.xmlString();
}
