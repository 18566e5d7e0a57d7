/*
 * Decodes a presenter command, which has no members beyond the base part.
 */
#include "BVClikra/Clikra/Messages/Stagekey/OLCKPresenterMessage.h"

std::shared_ptr<OLCKPresenterMessage> OLCKPresenterMessage::fromJson(const QJsonObject &json)
{
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<OLCKPresenterMessage> m(new OLCKPresenterMessage);
    if (!m->decodeBase(json))
        return nullptr;
    return m;
}
