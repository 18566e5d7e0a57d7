#pragma once

// The hosted stand-in's replies as the clients' own types, for the tests and benchmarks
// that link BVWebService (header-only for that reason).
#include "BVDataObjects/Utilities/OLJsonReader.h"
#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVWebService/WebServices/Regions/OLRegion.h"
#include "support/StandinControl.h"

#include <QJsonDocument>

#include <optional>

// A reply's body as the ordered JSON value; nothing when the call failed or it does not parse.
inline std::optional<OLJsonValue> jsonValue(const StandinControl::Reply &reply)
{
    if (!reply.ok())
        return std::nullopt;
    return OLJsonReader::parse(reply.body);
}

// The first region of the stand-in's production list (every URL points at the stand-in).
inline OLRegionPtr standinRegion(const StandinControl &control)
{
    const QJsonObject region = control.productionRegion();
    if (region.isEmpty())
        return nullptr;
    const auto json = OLJsonReader::parse(QJsonDocument(region).toJson(QJsonDocument::Compact));
    return json ? OLRegion::fromJson(*json) : nullptr;
}
