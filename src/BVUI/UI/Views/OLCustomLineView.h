#pragma once

#include "BVUI/UI/Views/OLCustomView.h"

// A separator line: the view itself, in the light theme grey.
class OLCustomLineView : public OLCustomView {
    Q_OBJECT
public:
    explicit OLCustomLineView(QWidget *parent = nullptr);
};
