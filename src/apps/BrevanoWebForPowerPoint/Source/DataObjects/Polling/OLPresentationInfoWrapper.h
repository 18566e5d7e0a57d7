#pragma once

#include "DataObjects/Polling/OLBrevanoPresentationInfo.h"
#include "DataObjects/Polling/OLPresentationInfo.h"

#include <QString>

#include <optional>

// The add-in's answer to the macro GetPresentationInfo (message 8).
struct OLPresentationInfoWrapper {
    // The macro's parameter: "taskPanePresentationCheck", "OLStartSlideShowRefreshAction"
    // or "OLToolbarRefresh".
    QString action;
    std::optional<OLPresentationInfo> presentationInfo; // absent when its JSON did not read
    std::optional<OLBrevanoPresentationInfo> brevanoPresentationInfo; // always set from message 8

    bool operator==(const OLPresentationInfoWrapper &) const = default;
};
