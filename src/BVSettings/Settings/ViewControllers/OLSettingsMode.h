#pragma once

#include <QtGlobal>

#include <optional>

// Which polling page the next settings window shows.
enum class OLSettingsMode { dashboard, zephyl, powerPoint };

// The segments of the settings window; the raw value is the segment tag and the tab index.
enum class OLSettingsTab { polling = 0, clickers = 1, admin = 2 };

inline qint64 toRawValue(OLSettingsTab tab) { return qint64(tab); }

inline std::optional<OLSettingsTab> fromRawValueSettingsTab(qint64 raw)
{
    if (raw < 0 || raw > 2)
        return std::nullopt;
    return OLSettingsTab(raw);
}
