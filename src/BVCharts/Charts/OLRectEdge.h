#pragma once

// The side of a rectangle that a ray from its centre leaves through.
enum class OLRectEdge {
    top,
    left,
    bottom,
    right,
};
