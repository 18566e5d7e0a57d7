#pragma once

#include <QCursor>

// The diagonal window-resize cursors (corner handles).
namespace OLCursor {

QCursor resizeNorthEastSouthWestCursor();
QCursor resizeNorthWestSouthEastCursor();

} // namespace OLCursor
