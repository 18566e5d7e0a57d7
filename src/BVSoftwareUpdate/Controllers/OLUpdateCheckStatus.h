#pragma once

// The update window's state.
enum class OLUpdateCheckStatus {
    checkingForUpdates,
    noUpdateAvailable,
    updateAvailable,
    downloadingUpdate,
    updateDownloaded,
    updating,
    error,
};
