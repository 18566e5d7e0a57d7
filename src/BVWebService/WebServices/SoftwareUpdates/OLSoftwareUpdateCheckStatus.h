#pragma once

// The outcome of one update check.
enum class OLSoftwareUpdateCheckStatus { unknown, noUpdateAvailable, updateAvailable, error };
