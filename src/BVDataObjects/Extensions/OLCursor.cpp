/*
 * Returns Qt's standard diagonal resize cursors, built anew on each call.
 */
#include "BVDataObjects/Extensions/OLCursor.h"

QCursor OLCursor::resizeNorthEastSouthWestCursor() { return QCursor(Qt::SizeBDiagCursor); }

QCursor OLCursor::resizeNorthWestSouthEastCursor() { return QCursor(Qt::SizeFDiagCursor); }
