#pragma once

#include "BVSignIn/SignIn/OLSignInViewControllerDelegate.h"

#include <QWidget>

#include <functional>
#include <memory>

// The sign-in window's web pane as the window sees it. The pane itself
// (OLSignInViewController) runs on the web engine, which takes a program tens of
// milliseconds and megabytes to load: it lives in a library of its own, loaded the first
// time a pane is asked for, so that a program that signs in by itself never loads it.
class OLSignInPane : public QWidget {
    Q_OBJECT
public:
    using Factory = std::function<OLSignInPane *(QWidget *parent)>;

    // A new pane; null (logged) when the pane's library cannot be loaded.
    static OLSignInPane *create(QWidget *parent);
    // Called by the pane's library when it is loaded.
    static void setFactory(Factory factory);
    // The pane's library, beside this one.
    static QString libraryPath();

    // Loads the sign-in page (again) when the delegate is set.
    virtual void setDelegate(const std::weak_ptr<OLSignInViewControllerDelegate> &delegate) = 0;
    virtual bool initialPageLoaded() const = 0;

protected:
    using QWidget::QWidget;
};
