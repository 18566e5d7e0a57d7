#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"

#include <optional>

// Whether the answer at the same position of a multiple-choice question is correct.
struct OLAnswerOption {
    bool isCorrect = false;

    // {"isCorrect"}, required and Boolean.
    static std::optional<OLAnswerOption> fromJson(const OLJsonValue &json);
    OLJsonValue toJson() const;
};
