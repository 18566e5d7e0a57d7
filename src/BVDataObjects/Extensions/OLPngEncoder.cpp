#include "BVDataObjects/Extensions/OLPngEncoder.h"

#include <zlib.h>

#include <cstring>
#include <limits>

namespace {
void put32(QByteArray &out, quint32 v)
{
    const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(bytes, 4);
}

void putChunk(QByteArray &out, const char type[4], const char *data, qsizetype size)
{
    put32(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    put32(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(out.constData() + start), uInt(size + 4))));
}
} // namespace

std::optional<QByteArray> OLPngEncoder::encode(const QImage &image)
{
    if (image.isNull())
        return std::nullopt;
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    const qsizetype width = rgba.width();
    const qsizetype height = rgba.height();
    const qsizetype stride = width * 4;
    if (rgba.isNull() || stride + 1 > std::numeric_limits<qsizetype>::max() / height)
        return std::nullopt;

    // Filtered rows: a filter byte (2, "up"; 0 for the first row), then the row.
    QByteArray raw(qsizetype((stride + 1) * height), Qt::Uninitialized);
    char *out = raw.data();
    for (qsizetype y = 0; y < height; ++y) {
        const uchar *row = rgba.constScanLine(int(y));
        if (y == 0) {
            *out++ = 0;
            std::memcpy(out, row, size_t(stride));
        } else {
            const uchar *above = rgba.constScanLine(int(y - 1));
            *out++ = 2;
            for (qsizetype i = 0; i < stride; ++i)
                out[i] = char(uchar(row[i] - above[i]));
        }
        out += stride;
    }

    z_stream stream{};
    if (deflateInit(&stream, 3) != Z_OK)
        return std::nullopt;
    QByteArray compressed(qsizetype(deflateBound(&stream, uLong(raw.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(raw.data());
    stream.avail_in = uInt(raw.size());
    stream.next_out = reinterpret_cast<Bytef *>(compressed.data());
    stream.avail_out = uInt(compressed.size());
    const int rc = deflate(&stream, Z_FINISH);
    const qsizetype produced = qsizetype(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        return std::nullopt;

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    put32(header, quint32(width));
    put32(header, quint32(height));
    header.append(char(8)); // bit depth
    header.append(char(6)); // colour type RGBA
    header.append(3, char(0)); // deflate, adaptive filtering, no interlace
    putChunk(png, "IHDR", header.constData(), header.size());
    putChunk(png, "IDAT", compressed.constData(), produced);
    putChunk(png, "IEND", nullptr, 0);
    return png;
}
