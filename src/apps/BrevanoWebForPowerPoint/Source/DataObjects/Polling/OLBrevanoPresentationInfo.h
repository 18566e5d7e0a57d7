#pragma once

#include <QString>

// What the maker's desktop polling product recorded in the presentation, each text
// exactly as the add-in sends it.
struct OLBrevanoPresentationInfo {
    QString bvVersion;
    QString bvFullVersion;
    QString bvOS; // the operating system it was saved on
    QString lastSaveProduct;

    bool operator==(const OLBrevanoPresentationInfo &) const = default;
};
