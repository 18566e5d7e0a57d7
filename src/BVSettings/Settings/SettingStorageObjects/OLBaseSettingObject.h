#pragma once

#include "BVDataObjects/Utilities/OLJsonValue.h"
#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorageProtocol.h"

#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

// Base of the settings objects: every property is read from and written to the
// storage on each access, nothing is cached. The storage may be replaced while other
// threads read through it; each access sees the old or the new storage whole.
class OLBaseSettingObject {
public:
    // Over a new preferences storage on the standard domain.
    OLBaseSettingObject();
    explicit OLBaseSettingObject(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage);
    virtual ~OLBaseSettingObject();
    OLBaseSettingObject(const OLBaseSettingObject &) = delete;
    OLBaseSettingObject &operator=(const OLBaseSettingObject &) = delete;

    std::shared_ptr<OLSettingStorageProtocol> settingStorage() const { return m_settingStorage.load(); }
    void setSettingStorage(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage);

    // The key-to-default dictionary of the object's settings.
    virtual QVariantMap defaults() const;

    // The base has no members: "{}". Any JSON object decodes (over a new preferences
    // storage); other values do not.
    virtual std::optional<OLJsonValue> toJson() const;
    static std::shared_ptr<OLBaseSettingObject> fromJson(const OLJsonValue &json);

private:
    std::atomic<std::shared_ptr<OLSettingStorageProtocol>> m_settingStorage;
};
