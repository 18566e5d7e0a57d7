#pragma once

#include "BVWebService/WebServices/OLJsonRecord.h"

#include <QString>

#include <memory>

// A version of three signed 64-bit numbers, compared field by field.
class OLServerProductVersion {
public:
    OLServerProductVersion() = default; // 0.0.0
    OLServerProductVersion(qint64 major, qint64 minor, qint64 patch);
    virtual ~OLServerProductVersion() = default;

    // A dotted version: the first three "."-separated parts set major, minor and
    // patch, each only when the whole part is a decimal integer (optional sign, no
    // blanks) within range; others stay 0. "2.x.3" gives 2.0.3, "" gives 0.0.0.
    static std::shared_ptr<OLServerProductVersion> fromVersionString(const QString &versionString);
    // True when every one of the first three parts present reads as a number, so
    // that nothing was taken as 0 for want of a number.
    static bool isWellFormedVersionString(const QString &versionString);

    virtual qint64 major() const { return m_major; }
    virtual void setMajor(qint64 major) { m_major = major; }
    virtual qint64 minor() const { return m_minor; }
    virtual void setMinor(qint64 minor) { m_minor = minor; }
    virtual qint64 patch() const { return m_patch; }
    virtual void setPatch(qint64 patch) { m_patch = patch; }

    // "3.2.1"; negative numbers keep their sign.
    virtual QString stringVersion() const;
    // Strictly above other: by major, then minor, then patch, as signed numbers.
    virtual bool isGreaterThanVersion(const OLServerProductVersion &otherVersion) const;
    virtual bool isEqualToVersion(const OLServerProductVersion &otherVersion) const;

    // "major", "minor" and "patch" are required integers.
    static std::shared_ptr<OLServerProductVersion> fromJson(const OLJsonValue &json);
    virtual OLJsonValue toJson() const;

private:
    qint64 m_major = 0;
    qint64 m_minor = 0;
    qint64 m_patch = 0;
};

using OLServerProductVersionPtr = std::shared_ptr<OLServerProductVersion>;
