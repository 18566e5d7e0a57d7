#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Settles the hosting region at start-up: a command-line word first (current for this
// run only, never saved), then the saved region refreshed from the regions service.
// Class-level operations only, no state.
class OLRegionsController {
public:
    OLRegionsController() = delete;

    // Returns at once; the work runs on the global queue. The completion runs on a
    // background thread once a usable region state exists, and never when the
    // application quits for lack of regions.
    static void setupRegions(std::function<void()> completion = {});

    // The message of the launch-failure alert (untranslated key).
    static const char *launchFailureMessage();

    // What ends the application after the launch-failure alert; replaceable so tests
    // can observe it (nothing restores the default but passing an empty function).
    static void setQuitFunction(std::function<void()> quit);
    // The process arguments read for the region word; the application's own when unset.
    static void setArgumentsOverride(const std::optional<QStringList> &arguments);

    struct CommandLineRegion {
        QString regionId;
        bool useTestRegionServer = false;
    };
    // The region chosen by the first argument after the program path that is exactly
    // "test", "uat", "eu", "sg" or "na"; nothing when none is.
    static std::optional<CommandLineRegion> regionFromArguments(const QStringList &arguments);

private:
    // The completions learn whether a command-line region was made current.
    static void checkRegionFromCommandLine(std::function<void(bool)> completion);
    static void setRegion(const QString &regionId, bool useTestRegionServer, const std::function<void(bool)> &completion);
    static void finishSetup(const std::function<void()> &completion, bool commandLineRegion);
    static void quitApplication();
};
