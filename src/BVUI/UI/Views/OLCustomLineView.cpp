/*
 * Sets the grey through the base's setter, which also fills the layer colour that gets painted.
 */
#include "BVUI/UI/Views/OLCustomLineView.h"

#include "BVDataObjects/Extensions/OLColor.h"

OLCustomLineView::OLCustomLineView(QWidget *parent) : OLCustomView(parent) { setBackgroundColor(OLColor::customGray1()); }
