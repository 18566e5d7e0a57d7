/*
 * Converts the catalogue between JSON and a list of entries, whose order matters because the
 * update check takes the first match.
 */
#include "BVWebService/WebServices/Updates/OLServerProducts.h"

#include "BVWebService/WebServices/OLJsonObjectDecoder.h"
#include "BVWebService/WebServices/OLJsonObjectEncoder.h"

std::shared_ptr<OLServerProducts> OLServerProducts::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    auto catalogue = std::make_shared<OLServerProducts>();
    catalogue->m_products = decoder.requiredList<OLServerProductPtr>(QStringLiteral("products"));
    // Null rather than an empty catalogue, so the caller can tell a failed decode from a list
    // without entries.
    if (decoder.failed())
        return nullptr;
    return catalogue;
}

OLJsonValue OLServerProducts::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.addList(QStringLiteral("products"), m_products);
    return encoder.value();
}
