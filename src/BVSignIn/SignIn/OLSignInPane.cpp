/*
 * Creates sign-in panes through a factory that arrives from a library loaded on demand: create()
 * asks for it, and loading the library calls setFactory().
 */
#include "BVSignIn/SignIn/OLSignInPane.h"

#include "BVDataObjects/Utilities/OLLateLibrary.h"

namespace {
OLLateLibrary<OLSignInPane::Factory> &paneLibrary()
{
    // Made on first use and never deleted, so it is there for static initialisers and destructors
    // alike.
    static auto *library = new OLLateLibrary<OLSignInPane::Factory>(
        {QStringLiteral("OLSignInPane"), QStringLiteral("The sign-in pane could not be loaded: "),
         QStringLiteral("The sign-in pane's library registered no pane")});
    return *library;
}
} // namespace

void OLSignInPane::setFactory(Factory made) { paneLibrary().setFactory(std::move(made)); }

QString OLSignInPane::libraryPath()
{
    return OLLateLibrary<Factory>::besideLibraryOf(reinterpret_cast<const void *>(&OLSignInPane::libraryPath),
                                                   QStringLiteral("libBVSignInWeb.so"));
}

OLSignInPane *OLSignInPane::create(QWidget *parent)
{
    const Factory made = paneLibrary().factory(libraryPath());
    return made ? made(parent) : nullptr;
}
