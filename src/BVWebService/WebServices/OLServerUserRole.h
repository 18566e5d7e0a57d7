/*
 * Declares the enums for user roles and licences with their conversions to and from text.
 */
#pragma once

#include "BVDataObjects/DataObjects/Questions/OLRawValue.h"

#include <QString>

#include <optional>

// unknown comes first, so a value-initialised role is unknown.
enum class OLServerUserRole { unknown, instructor, participant };
enum class OLServerLicenseProduct { unknown, osterlinAccount };
enum class OLServerLicenseType { unknown, instructor };

QString toRawValue(OLServerUserRole role);
QString toRawValue(OLServerLicenseProduct product);
QString toRawValue(OLServerLicenseType type);
// Exact match, letter case included.
template <>
std::optional<OLServerUserRole> fromRawValue<OLServerUserRole>(const QString &raw);
// This must be declared before its first use, or that use would pick the primary template.
template <>
std::optional<OLServerLicenseProduct> fromRawValue<OLServerLicenseProduct>(const QString &raw);
template <>
std::optional<OLServerLicenseType> fromRawValue<OLServerLicenseType>(const QString &raw);
