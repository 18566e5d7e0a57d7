#pragma once

#include <QProxyStyle>

// The application's style with one change: the extension-arrow icons that every QMenuBar
// and QToolBar asks for as it is built come from the style only when first drawn. Built
// at once, each reads its image files without naming a format, which makes Qt load and
// ask every image-format plugin (GIF, ICO, JPEG with libjpeg): half a megabyte held for
// the process's life for an arrow shown only when a bar overflows. The icons drawn are
// the base style's own.
class OLDeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
