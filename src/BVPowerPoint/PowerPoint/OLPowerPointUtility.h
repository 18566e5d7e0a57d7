#pragma once

#include "BVPowerPoint/PowerPoint/OLPowerPointVersion.h"
#include "BVPowerPoint/PowerPoint/OLPowerPointVersionWrapper.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class OLFileSystemProtocol;

// The PowerPoint installation this process drives, chosen once when the utility is
// created, and the installation of the add-in's AppleScript file. Callable from any
// thread; the stored choice and file system are swapped atomically.
class OLPowerPointUtility {
public:
    static inline const QString kPowerPointAppleScriptName = QStringLiteral("BrevanoWebAddIn_1.0.0");
    static inline const QString kPowerPointAppleScriptExtension = QStringLiteral("scpt");
    static inline const QString kLogComponent = QStringLiteral("OLPowerPointUtility");

    // Shows one alert and returns once it is closed.
    using AlertPresenter = std::function<void(const QString &title, const QString &message)>;

    // Created with discovery on first use (safe from several threads at once).
    static std::shared_ptr<OLPowerPointUtility> sharedUtility();
    static void setSharedUtility(std::shared_ptr<OLPowerPointUtility> utility);

    // Runs discovery and keeps its choice; the shared file system is used.
    OLPowerPointUtility();
    OLPowerPointUtility(const OLPowerPointUtility &) = delete;
    OLPowerPointUtility &operator=(const OLPowerPointUtility &) = delete;

    std::shared_ptr<OLPowerPointVersionWrapper> compatiblePowerPointVersion() const
    {
        return m_compatiblePowerPointVersion.load();
    }
    void setCompatiblePowerPointVersion(std::shared_ptr<OLPowerPointVersionWrapper> version);
    std::shared_ptr<OLFileSystemProtocol> fileSystem() const { return m_fileSystem.load(); }
    void setFileSystem(std::shared_ptr<OLFileSystemProtocol> fileSystem);

    // unknown, "" and "" when no installation was chosen.
    OLPowerPointVersion currentPowerPointVersion() const;
    QString currentPowerPointVersionString() const;
    QString currentPowerPointPath() const;
    bool isPowerPointInstalled() const;

    // The script's place in PowerPoint's Application Scripts folder.
    static QString powerPointAppleScriptPath();
    bool isPowerPointAppleScriptInstalled() const;
    // Installs the script from the main bundle when it is missing, or replaces an
    // installed copy whose contents differ from the bundle's, whatever its date (the
    // copy carries the bundle file's modification time). The file is written under a temporary name and renamed into
    // place, so PowerPoint never sees half a script. A failure is logged and shown in
    // an alert; the call returns after the alert is closed. True when the script is in
    // place afterwards.
    bool copyPowerPointAppleScript();

    // Replaces how alerts are shown (an empty function restores the modal alert on
    // the main thread).
    void setAlertPresenter(AlertPresenter presenter);

private:
    void reportFailure(const char *message);

    std::atomic<std::shared_ptr<OLPowerPointVersionWrapper>> m_compatiblePowerPointVersion;
    std::atomic<std::shared_ptr<OLFileSystemProtocol>> m_fileSystem;
    std::atomic<std::shared_ptr<AlertPresenter>> m_alertPresenter;
};
