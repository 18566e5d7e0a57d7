#pragma once

#include <QByteArray>
#include <QString>

// Byte-buffer helpers.
namespace OLData {

// Two lower-case hexadecimal digits per byte, no separators; "" for no bytes.
QString hexadecimalString(const QByteArray &data);

} // namespace OLData
