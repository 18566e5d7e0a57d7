/*
 * Hex-encodes bytes; 0x0A gives "0a", keeping its leading zero.
 */
#include "BVDataObjects/Extensions/OLData.h"

namespace OLData {

QString hexadecimalString(const QByteArray &data) { return QString::fromLatin1(data.toHex()); }

} // namespace OLData
