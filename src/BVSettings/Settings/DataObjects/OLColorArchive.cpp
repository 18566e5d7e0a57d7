/*
 * Packs one colour into a fixed 37-byte record and reads it back. Writer and reader set the same
 * stream version, byte order and precision; a change to one side alone would make stored colours
 * unreadable or wrong.
 */
#include "BVSettings/Settings/DataObjects/OLColorArchive.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace {
constexpr char kMagic[] = "OLC1";
constexpr quint8 kCalibratedRGB = 1;
constexpr qsizetype kSize = 4 + 1 + 4 * 8;
} // namespace

QByteArray OLColorArchive::archivedData(const QColor &color)
{
    // An invalid colour is stored as opaque black, so reading it back gives a valid colour.
    const QColor rgb = color.isValid() ? color.toRgb() : QColor(Qt::black);
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.setByteOrder(QDataStream::BigEndian);
    out.setFloatingPointPrecision(QDataStream::DoublePrecision);
    out.writeRawData(kMagic, 4);
    out << kCalibratedRGB << double(rgb.redF()) << double(rgb.greenF()) << double(rgb.blueF()) << double(rgb.alphaF());
    return data;
}

std::optional<QColor> OLColorArchive::unarchive(const QByteArray &data)
{
    // With the exact length checked first (4 + 1 + 32 = 37), the reads below cannot run short.
    if (data.size() != kSize || !data.startsWith(kMagic))
        return std::nullopt;
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_0);
    in.setByteOrder(QDataStream::BigEndian);
    in.setFloatingPointPrecision(QDataStream::DoublePrecision);
    in.skipRawData(4);
    quint8 space = 0;
    double c[4] = {};
    in >> space >> c[0] >> c[1] >> c[2] >> c[3];
    if (in.status() != QDataStream::Ok || space != kCalibratedRGB)
        return std::nullopt;
    for (double v : c) {
        // NaN fails both range comparisons, so only the isfinite test catches it.
        if (!std::isfinite(v) || v < 0.0 || v > 1.0)
            return std::nullopt;
    }
    return QColor::fromRgbF(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
}
