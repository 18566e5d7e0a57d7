#include "BVDataObjects/Extensions/OLPngEncoder.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace {
constexpr qsizetype kPixelBytes = 4;

// The filters work on rows padded with one zero pixel in front, so that the left
// neighbour of every byte is at [i] and the byte itself at [i + 4], with no edge cases:
// plain loops the compiler turns into vector code.
#define OL_VECTOR_LOOPS __attribute__((optimize("O3")))

inline uint magnitude(uchar v) { return uint(std::abs(int(qint8(v)))); }

inline int paethPredictor(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}

#if defined(__SSE2__)
// Sixteen bytes at a time (SSE2 is part of every x86-64).
struct Filtered16 {
    __m128i sub, up, average, paeth;
};

inline Filtered16 filter16(const uchar *row, const uchar *above, qsizetype i)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i + kPixelBytes));
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + i + kPixelBytes));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(above + i));
    // floor((a + b) / 2): the rounding-up average less the carry of the odd sums.
    const __m128i floorAverage = _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
    // Paeth in 16-bit lanes: pa = |b - c|, pb = |a - c|, pc = |a + b - 2c|.
    auto predict = [&](__m128i a16, __m128i b16, __m128i c16) {
        auto abs16 = [](__m128i v) {
            const __m128i sign = _mm_srai_epi16(v, 15);
            return _mm_sub_epi16(_mm_xor_si128(v, sign), sign);
        };
        const __m128i pa = abs16(_mm_sub_epi16(b16, c16));
        const __m128i pb = abs16(_mm_sub_epi16(a16, c16));
        const __m128i pc = abs16(_mm_sub_epi16(_mm_add_epi16(a16, b16), _mm_add_epi16(c16, c16)));
        // a when pa <= pb and pa <= pc; else b when pb <= pc; else c.
        const __m128i takeA =
            _mm_andnot_si128(_mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc)), _mm_set1_epi16(-1));
        const __m128i takeB = _mm_andnot_si128(_mm_cmpgt_epi16(pb, pc), _mm_set1_epi16(-1));
        const __m128i bOrC = _mm_or_si128(_mm_and_si128(takeB, b16), _mm_andnot_si128(takeB, c16));
        return _mm_or_si128(_mm_and_si128(takeA, a16), _mm_andnot_si128(takeA, bOrC));
    };
    const __m128i low = predict(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
    const __m128i high = predict(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
    const __m128i predictor = _mm_packus_epi16(low, high);
    return {_mm_sub_epi8(x, a), _mm_sub_epi8(x, b), _mm_sub_epi8(x, floorAverage), _mm_sub_epi8(x, predictor)};
}

// The sum of the sixteen bytes' magnitudes read as signed, in two 64-bit halves.
inline __m128i magnitudes16(__m128i v)
{
    const __m128i zero = _mm_setzero_si128();
    return _mm_sad_epu8(_mm_min_epu8(v, _mm_sub_epi8(zero, v)), zero);
}

inline quint64 total(__m128i sums)
{
    return quint64(_mm_cvtsi128_si64(sums)) + quint64(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}
#endif

// The sums of magnitudes of the row under None, Sub, Up, Average and Paeth (the bytes
// read as signed), in filter-number order.
OL_VECTOR_LOOPS std::array<quint64, 5> filterSums(const uchar *row, const uchar *above, qsizetype n)
{
    quint64 none = 0, sub = 0, up = 0, average = 0, paeth = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    __m128i sums[5] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
    for (; i + 16 <= n; i += 16) {
        const Filtered16 f = filter16(row, above, i);
        sums[0] = _mm_add_epi64(sums[0], magnitudes16(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row + i + kPixelBytes))));
        sums[1] = _mm_add_epi64(sums[1], magnitudes16(f.sub));
        sums[2] = _mm_add_epi64(sums[2], magnitudes16(f.up));
        sums[3] = _mm_add_epi64(sums[3], magnitudes16(f.average));
        sums[4] = _mm_add_epi64(sums[4], magnitudes16(f.paeth));
    }
    none = total(sums[0]);
    sub = total(sums[1]);
    up = total(sums[2]);
    average = total(sums[3]);
    paeth = total(sums[4]);
#endif
    for (; i < n; ++i) {
        const int x = row[i + kPixelBytes];
        const int a = row[i];
        const int b = above[i + kPixelBytes];
        const int c = above[i];
        none += magnitude(uchar(x));
        sub += magnitude(uchar(x - a));
        up += magnitude(uchar(x - b));
        average += magnitude(uchar(x - ((a + b) >> 1)));
        paeth += magnitude(uchar(x - paethPredictor(a, b, c)));
    }
    return {none, sub, up, average, paeth};
}

OL_VECTOR_LOOPS void applyFilter(int filter, const uchar *row, const uchar *above, qsizetype n, uchar *out)
{
    const uchar *x = row + kPixelBytes;
    const uchar *b = above + kPixelBytes;
    switch (filter) {
    case 0:
        std::memcpy(out, x, size_t(n));
        break;
    case 1:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = uchar(x[i] - row[i]);
        break;
    case 2:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = uchar(x[i] - b[i]);
        break;
    case 3:
        for (qsizetype i = 0; i < n; ++i)
            out[i] = uchar(x[i] - ((row[i] + b[i]) >> 1));
        break;
    default: {
        qsizetype i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), filter16(row, above, i).paeth);
#endif
        for (; i < n; ++i)
            out[i] = uchar(x[i] - paethPredictor(row[i], b[i], above[i]));
        break;
    }
    }
}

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

    // Each row goes with the filter that leaves the smallest sum of byte magnitudes (the
    // rule common encoders use): flat chart areas then become long runs of zeros whatever
    // their direction, and antialiased edges and gradients find Paeth or Average.
    QByteArray raw(qsizetype((stride + 1) * height), Qt::Uninitialized);
    std::vector<uchar> padded[2] = {std::vector<uchar>(size_t(stride + kPixelBytes), 0),
                                    std::vector<uchar>(size_t(stride + kPixelBytes), 0)};
    char *out = raw.data();
    for (qsizetype y = 0; y < height; ++y) {
        uchar *row = padded[y % 2].data();
        const uchar *above = padded[(y + 1) % 2].data(); // all zeros before the first row
        std::memcpy(row + kPixelBytes, rgba.constScanLine(int(y)), size_t(stride));
        // A row like the one above (most of a chart's background and bars) is all zeros
        // under Up, which no filter beats.
        if (y > 0 && std::memcmp(row, above, size_t(stride + kPixelBytes)) == 0) {
            *out++ = char(2);
            std::memset(out, 0, size_t(stride));
            out += stride;
            continue;
        }
        const std::array<quint64, 5> sums = filterSums(row, above, stride);
        const int best = int(std::min_element(sums.begin(), sums.end()) - sums.begin());
        *out++ = char(best);
        applyFilter(best, row, above, stride, reinterpret_cast<uchar *>(out));
        out += stride;
    }

    z_stream stream{};
    // Run-length matching only: filtered chart rows are runs of zeros and repeats of the
    // pixel before, which it finds at a fraction of the time of the full match search.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK)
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
