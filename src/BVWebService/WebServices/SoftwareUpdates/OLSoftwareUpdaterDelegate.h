#pragma once

#include <QtGlobal>

// Receives the progress of an update download, on a background thread; moves any
// user-interface work to the main queue itself.
class OLSoftwareUpdaterDelegate {
public:
    virtual ~OLSoftwareUpdaterDelegate() = default;
    virtual void downloadProgressUpdated(qint64 bytesReceived, qint64 totalBytes) = 0;
};
