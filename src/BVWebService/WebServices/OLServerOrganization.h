/*
 * Converts an organisation record to and from JSON, giving a record only when all four members are
 * present and of the right kind.
 */
#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <optional>

// The organisation a user belongs to; every member is required.
struct OLServerOrganization {
    QString organizationId;
    QString name;
    // Kept as plain text, so an unfamiliar role decodes without error, unlike a licence's product,
    // which becomes unknown.
    QString role;
    bool hasSSO = false;

    static std::optional<OLServerOrganization> fromJson(const OLJsonValue &json)
    {
        OLJsonObjectDecoder decoder(json);
        OLServerOrganization organization;
        organization.organizationId = decoder.requiredString(QStringLiteral("id"));
        organization.name = decoder.requiredString(QStringLiteral("name"));
        organization.role = decoder.requiredString(QStringLiteral("role"));
        // Must be stated in the JSON; the false default does not cover a missing member.
        organization.hasSSO = decoder.required<bool>(QStringLiteral("hasSSO"));
        if (decoder.failed())
            return std::nullopt;
        return organization;
    }
    OLJsonValue toJson() const
    {
        OLJsonObjectEncoder encoder;
        encoder.add(QStringLiteral("id"), organizationId);
        encoder.add(QStringLiteral("name"), name);
        encoder.add(QStringLiteral("role"), role);
        encoder.add(QStringLiteral("hasSSO"), hasSSO);
        return encoder.value();
    }
    // Role and hasSSO count too, so the same organisation with a changed role compares unequal.
    bool operator==(const OLServerOrganization &other) const = default;
};
