#pragma once

#include "BVWebService/WebServices/MobileResponses/DataObjects/OLPXQuestion.h"

// An information slide shown on participants' devices; the polling engine sets its
// HTML and files. There is no construction from a model question.
class OLPXInfoSlide : public OLPXQuestion {
public:
    // A new identifier each time; points present with 0.
    OLPXInfoSlide();
    ~OLPXInfoSlide() override;

    // The base reading: identifier and kinds come from the JSON.
    static std::shared_ptr<OLPXInfoSlide> fromJson(const OLJsonValue &json);
};
