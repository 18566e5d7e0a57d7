#pragma once

#include "DataObjects/QuickStartGuide/OLQuickStartGuideItem.h"

#include <QWidget>

#include <functional>
#include <optional>

// A topic's page of the quick-start guide as its window sees it. The page itself
// (OLQuickStartGuideVideoController) plays the topic's video through Qt Multimedia, which
// the toolbar never needs: it lives in a library of its own, loaded the first time a
// topic is opened.
class OLQuickStartGuidePage : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<OLQuickStartGuidePage *(const std::optional<OLQuickStartGuideItem> &item)>;

    // A new page; null (logged) when the page's library cannot be loaded.
    static OLQuickStartGuidePage *create(const std::optional<OLQuickStartGuideItem> &item);
    // Called by the page's library when it is loaded.
    static void setFactory(Factory factory);
    // The page's library, beside this one.
    static QString libraryPath();

    virtual std::optional<OLQuickStartGuideItem> quickStartGuideItem() const = 0;

protected:
    using QWidget::QWidget;
};
