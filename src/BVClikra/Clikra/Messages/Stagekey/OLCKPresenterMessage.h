#pragma once

#include "BVClikra/Clikra/Messages/OLCKControlMessage.h"

// A presenter-remote command; its type is the command that arrived. Only ever decoded.
class OLCKPresenterMessage : public OLCKControlMessage {
public:
    static std::shared_ptr<OLCKPresenterMessage> fromJson(const QJsonObject &json);

private:
    OLCKPresenterMessage() = default;
};

using OLCKPresenterMessagePtr = std::shared_ptr<OLCKPresenterMessage>;
