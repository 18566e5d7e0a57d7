/*
 * Answers theme colours and converts colours to and from packed ARGB numbers. Most palette
 * functions hand named() a catalogue key and a fixed colour, and named() prefers a valid catalogue
 * entry. The installed catalogue is the one piece of shared state: it sits behind a mutex in
 * catalogueSlot(), where setCatalogue() swaps it. The packing functions touch no shared state.
 */
#include "BVDataObjects/Extensions/OLColor.h"

#include <QRgba64>

#include <algorithm>
#include <mutex>

namespace {

struct CatalogueSlot {
    std::mutex lock;
    std::shared_ptr<const OLColor::Catalogue> catalogue;
};

// The slot is created on first use and never destroyed, so palette colours can still be read while
// other static objects are being built or torn down.
CatalogueSlot &catalogueSlot()
{
    static auto *slot = new CatalogueSlot;
    return *slot;
}

QColor rgb(int r, int g, int b, double alpha = 1.0)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), float(alpha));
}

// The catalogue colour of that name, else the fallback.
QColor named(const char *name, const QColor &fallback)
{
    std::shared_ptr<const OLColor::Catalogue> catalogue;
    {
        // The lock covers only the copying of the pointer. The copy keeps the catalogue alive
        // through the lookup even if setCatalogue() replaces it meanwhile. As the lookup itself
        // runs unlocked, an installed catalogue must not be changed in place; install a new one
        // instead.
        CatalogueSlot &slot = catalogueSlot();
        std::lock_guard<std::mutex> guard(slot.lock);
        catalogue = slot.catalogue;
    }
    if (catalogue) {
        const auto it = catalogue->constFind(QLatin1String(name));
        // An entry holding an invalid colour counts as missing, so callers get the fallback.
        if (it != catalogue->cend() && it->isValid())
            return *it;
    }
    return fallback;
}

// component (0...1) times 255, truncated toward zero.
qint32 byteOf(float component) { return qint32(std::clamp(component, 0.0f, 1.0f) * 255.0f); }

// A 16-bit channel (0...65535) times 255 / 65535, truncated, in exact integer arithmetic.
qint32 byteOf16(quint16 channel) { return qint32(quint32(channel) * 255u / 65535u); }

} // namespace

namespace OLColor {

qint64 intValue(const QColor &color)
{
    qint32 a, r, g, b;
    if (color.spec() == QColor::ExtendedRgb) {
        // Components may lie outside 0...1 here; they are clamped.
        a = byteOf(color.alphaF());
        r = byteOf(color.redF());
        g = byteOf(color.greenF());
        b = byteOf(color.blueF());
    } else {
        // An 8-bit component k is held as 257 * k in 16 bits, and 257 * k * 255 / 65535 is exactly
        // k, so such colours pack without loss. Truncating a float product could land one lower.
        const QRgba64 c = (color.spec() == QColor::Rgb ? color : color.toRgb()).rgba64();
        a = byteOf16(c.alpha());
        r = byteOf16(c.red());
        g = byteOf16(c.green());
        b = byteOf16(c.blue());
    }
    // The shifts are done unsigned because an alpha of 128 or more would not fit a signed 32-bit
    // number. Opaque (28, 106, 143) packs to 0xFF1C6A8F, which reads as -14914929 once signed.
    const quint32 packed = (quint32(a) << 24) + (quint32(r) << 16) + (quint32(g) << 8) + quint32(b);
    return qint64(qint32(packed));
}

QColor colorFromIntValue(qint64 intValue)
{
    // Going through unsigned types keeps the bit pattern of negative input: -1 becomes 0xFFFFFFFF,
    // opaque white. The top byte is taken as alpha, so 0x00FF0000 is a fully transparent red, not
    // an opaque one.
    const quint32 bits = quint32(quint64(intValue) & 0xFFFFFFFFu);
    return QColor::fromRgbF(float(((bits >> 16) & 0xFF) / 255.0), float(((bits >> 8) & 0xFF) / 255.0),
                            float((bits & 0xFF) / 255.0), float(((bits >> 24) & 0xFF) / 255.0));
}

void setCatalogue(const std::shared_ptr<const Catalogue> &catalogue)
{
    CatalogueSlot &slot = catalogueSlot();
    std::lock_guard<std::mutex> guard(slot.lock);
    // A null pointer removes the catalogue, and the fixed colours apply again.
    slot.catalogue = catalogue;
}

// The first argument is the lookup key in the catalogue, so renaming it detaches the colour from
// its entry.
QColor primary() { return named("primary", rgb(28, 106, 143)); }
QColor secondary() { return named("secondary", rgb(24, 61, 78)); }
QColor primaryButton() { return named("primaryButton", rgb(56, 151, 211)); }
QColor offWhite() { return named("offWhite", rgb(243, 243, 243)); }
QColor customGray1() { return named("customGray1", rgb(209, 211, 212)); }
QColor customGray2() { return named("customGray2", rgb(139, 148, 155)); }
QColor customGray3() { return named("customGray3", rgb(243, 243, 243)); }
QColor customGray4() { return named("customGray4", rgb(89, 89, 89)); }
QColor accent1() { return named("accent1", rgb(30, 160, 136)); }
QColor accent1Hover() { return named("accent1Hover", rgb(11, 141, 117)); }
QColor accent2() { return named("accent2", rgb(80, 95, 181)); }
QColor accent3() { return named("accent3", rgb(242, 141, 42)); }
QColor accent4() { return named("accent4", rgb(249, 206, 88)); }
QColor customGray() { return named("customGray", rgb(89, 89, 89)); }
QColor customDarkGray() { return named("customDarkGray", rgb(32, 35, 38)); }
QColor customTextColor() { return named("customTextColor", rgb(89, 89, 89)); }
QColor customViewBackground() { return named("customViewBackground", rgb(255, 255, 255)); }
QColor checkboxHover() { return rgb(211, 211, 211); }
QColor customOrange() { return rgb(183, 71, 42); }
QColor defaultBackground() { return named("defaultBackground", rgb(217, 237, 247)); }
QColor defaultBorder() { return named("defaultBorder", rgb(188, 223, 241)); }
QColor defaultText() { return named("defaultText", rgb(49, 112, 143)); }
QColor warningBackground() { return named("warningBackground", rgb(252, 248, 227)); }
QColor warningBorder() { return named("warningBorder", rgb(250, 242, 204)); }
QColor warningText() { return named("warningText", rgb(138, 109, 59)); }
QColor customError() { return named("customError", rgb(227, 83, 87)); }
QColor errorBackground() { return named("errorBackground", rgb(242, 222, 222)); }
QColor errorBorder() { return named("errorBorder", rgb(235, 204, 204)); }
QColor errorText() { return named("errorText", rgb(169, 68, 66)); }
QColor successBackground() { return rgb(223, 240, 216); }
QColor successBorder() { return rgb(208, 233, 198); }
QColor successText() { return rgb(60, 118, 61); }
QColor correct() { return named("correct", QColor(Qt::green)); }
QColor incorrect() { return named("incorrect", QColor(Qt::red)); }
QColor noValue() { return named("noValue", QColor(Qt::blue)); }
QColor hotspotShapeBorderColor() { return named("hotspotShapeBorderColor", rgb(255, 255, 255)); }
// Half transparent: intValue() packs this alpha as 127, since 127.5 is truncated.
QColor hotspotShapeFillColor() { return named("hotspotShapeFillColor", rgb(242, 141, 42, 0.5)); }
QColor hotspotPointCorrectFillColor() { return named("hotspotPointCorrectFillColor", rgb(86, 181, 100)); }
QColor hotspotPointIncorrectFillColor() { return named("hotspotPointIncorrectFillColor", rgb(227, 83, 87)); }
// The fallback equals that of primaryButton(), but the separate key lets a catalogue change one
// without the other.
QColor hotspotPointNoValueFillColor() { return named("hotspotPointNoValueFillColor", rgb(56, 151, 211)); }
QColor hotspotPointBorderColor() { return named("hotspotPointBorderColor", rgb(255, 255, 255)); }

} // namespace OLColor
