#pragma once

#include "BVDataObjects/Utilities/OLJsonCoding.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVWebService/WebServices/OLJsonObjectDecoder.h"
#include "BVWebService/WebServices/OLJsonObjectEncoder.h"

#include <QString>

#include <optional>

// How the REST frame turns reply text into records and records into body text.
namespace OLJsonRecord {

template <typename R>
std::optional<R> decode(const QString &text)
{
    return OLJsonCoding::objectFromJsonString<R>(text);
}

template <typename O>
std::optional<QString> encode(const O &object)
{
    return OLJsonCoding::jsonString(object);
}

} // namespace OLJsonRecord
