/*
 * Holds the storage pointer that settings objects read and write through, and keeps it from ever
 * being null: a null constructor argument is replaced by a new OLSettingStorage, and a null given
 * to the setter is ignored. Derived classes can therefore dereference settingStorage() without a
 * check.
 */
#include "BVSettings/Settings/SettingStorageObjects/OLBaseSettingObject.h"

#include "BVSettings/Settings/SettingStorageObjects/OLSettingStorage.h"

OLBaseSettingObject::OLBaseSettingObject() : m_settingStorage(std::make_shared<OLSettingStorage>()) {}

OLBaseSettingObject::OLBaseSettingObject(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage)
    : m_settingStorage(settingStorage ? settingStorage : std::make_shared<OLSettingStorage>())
{}

OLBaseSettingObject::~OLBaseSettingObject() = default;

void OLBaseSettingObject::setSettingStorage(const std::shared_ptr<OLSettingStorageProtocol> &settingStorage)
{
    if (settingStorage)
        m_settingStorage.store(settingStorage);
}

QVariantMap OLBaseSettingObject::defaults() const { return {}; }

std::optional<OLJsonValue> OLBaseSettingObject::toJson() const { return OLJsonValue(OLJsonObject()); }

std::shared_ptr<OLBaseSettingObject> OLBaseSettingObject::fromJson(const OLJsonValue &json)
{
    if (!json.isObject())
        return nullptr;
    return std::make_shared<OLBaseSettingObject>();
}
