/*
 * Decoders chain these readers with ||, so the first false ends the decoding. The value is written
 * only after the kind check, so a failed read leaves the caller's default in place too.
 */
#include "BVClikra/Clikra/Messages/OLCKJsonFields.h"

#include <QJsonValue>

namespace OLCKJsonFields {

bool readString(const QJsonObject &json, const QString &key, QString &value)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    value = v.toString();
    return true;
}

bool readInteger(const QJsonObject &json, const QString &key, qint64 &value)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return false;
    // toInteger() falls back to its argument for fractions and out-of-range values.
    const qint64 a = v.toInteger(0);
    // For 2.5 the two calls return their own fallbacks, 0 and 1, which differ and fail; 7 comes
    // back as 7 twice.
    const qint64 b = v.toInteger(1);
    if (a != b)
        return false;
    value = a;
    return true;
}

bool readDouble(const QJsonObject &json, const QString &key, double &value)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isDouble())
        return false;
    value = v.toDouble();
    return true;
}

} // namespace OLCKJsonFields
