#pragma once

#include <QColor>
#include <QHash>
#include <QString>

#include <memory>

// The theme palette and the packing of colours into signed 32-bit ARGB numbers.
//
// Each palette colour is looked up by name in the colour catalogue when one is
// installed and otherwise answers its fixed RGB value; five colours have no
// catalogue name and always answer their fixed value. Every call builds the
// colour anew. Any thread may call.
namespace OLColor {

// The packed colour: alpha, red, green, blue from the most significant byte down,
// each component times 255 truncated toward zero, as a signed 32-bit number
// widened to 64 bits (opaque black is -16777216, opaque white -1). A colour given
// in another model is converted to RGB first; components outside 0...1 are clamped.
qint64 intValue(const QColor &color);
// The RGB colour of the low 32 bits of intValue (higher bits are ignored).
QColor colorFromIntValue(qint64 intValue);

// The catalogue of named colours (none by default). Replacing it takes effect at
// the next read of a palette colour.
using Catalogue = QHash<QString, QColor>;
void setCatalogue(const std::shared_ptr<const Catalogue> &catalogue);

QColor primary();
QColor secondary();
QColor primaryButton();
QColor offWhite();
QColor customGray1();
QColor customGray2();
QColor customGray3();
QColor customGray4();
QColor accent1();
QColor accent1Hover();
QColor accent2();
QColor accent3();
QColor accent4();
QColor customGray();
QColor customDarkGray();
QColor customTextColor();
QColor customViewBackground();
QColor checkboxHover(); // never from the catalogue
QColor customOrange(); // never from the catalogue
QColor defaultBackground();
QColor defaultBorder();
QColor defaultText();
QColor warningBackground();
QColor warningBorder();
QColor warningText();
QColor customError();
QColor errorBackground();
QColor errorBorder();
QColor errorText();
QColor successBackground(); // never from the catalogue
QColor successBorder(); // never from the catalogue
QColor successText(); // never from the catalogue
QColor correct(); // fallback: pure green
QColor incorrect(); // fallback: pure red
QColor noValue(); // fallback: pure blue
QColor hotspotShapeBorderColor();
QColor hotspotShapeFillColor();
QColor hotspotPointCorrectFillColor();
QColor hotspotPointIncorrectFillColor();
QColor hotspotPointNoValueFillColor();
QColor hotspotPointBorderColor();

} // namespace OLColor
