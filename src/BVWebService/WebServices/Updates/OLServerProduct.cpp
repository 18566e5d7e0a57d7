/*
 * Converts one catalogue entry to and from JSON and keeps its version pointer set, because toJson
 * and the update check dereference it without a test.
 */
#include "BVWebService/WebServices/Updates/OLServerProduct.h"

#include "BVDataObjects/Extensions/OLString.h"
#include "BVWebService/WebServices/OLJsonObjectDecoder.h"
#include "BVWebService/WebServices/OLJsonObjectEncoder.h"

void OLServerProduct::setVersion(const OLServerProductVersionPtr &version)
{
    // Null is replaced by a fresh 0.0.0, which is never above a running version of 0.0.0 or more.
    m_version = version ? version : std::make_shared<OLServerProductVersion>();
}

bool OLServerProduct::isBrevanoWebAddInMac() const
{
    return OLString::isEqualToCaseInsensitiveString(product(), kBrevanoWebAddInMacProductCode);
}

std::shared_ptr<OLServerProduct> OLServerProduct::fromJson(const OLJsonValue &json)
{
    OLJsonObjectDecoder decoder(json);
    auto product = std::make_shared<OLServerProduct>();
    product->m_product = decoder.requiredString(QStringLiteral("product"));
    product->m_name = decoder.requiredString(QStringLiteral("name"));
    product->m_version = decoder.required<OLServerProductVersionPtr>(QStringLiteral("version"));
    product->m_updateFileUrl = decoder.requiredString(QStringLiteral("updateFileUrl"));
    product->m_updateCommand = decoder.requiredString(QStringLiteral("updateCommand"));
    // Asked once, after all five reads, so a failure in one of them rejects the whole entry. The
    // version was stored directly, past setVersion's replacement of null, and so needs its own
    // test.
    if (decoder.failed() || !product->m_version)
        return nullptr;
    return product;
}

OLJsonValue OLServerProduct::toJson() const
{
    OLJsonObjectEncoder encoder;
    encoder.add(QStringLiteral("product"), product());
    encoder.add(QStringLiteral("name"), name());
    encoder.add(QStringLiteral("version"), *version());
    encoder.add(QStringLiteral("updateFileUrl"), updateFileUrl());
    encoder.add(QStringLiteral("updateCommand"), updateCommand());
    return encoder.value();
}
