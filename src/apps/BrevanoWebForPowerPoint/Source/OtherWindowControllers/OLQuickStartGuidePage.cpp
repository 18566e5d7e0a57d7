/*
 * Makes video pages without linking to the code that implements them. create() asks the late
 * library for a factory, and the library found at libraryPath() supplies it by calling
 * setFactory() as it loads.
 */
#include "OtherWindowControllers/OLQuickStartGuidePage.h"

#include "BVDataObjects/Utilities/OLLateLibrary.h"

namespace {
OLLateLibrary<OLQuickStartGuidePage::Factory> &pageLibrary()
{
    // Made at first use and not deleted, so it is there for static initialisers in the loaded
    // library and remains during the program's exit.
    static auto *library = new OLLateLibrary<OLQuickStartGuidePage::Factory>(
        {QStringLiteral("OLQuickStartGuidePage"), QStringLiteral("The quick-start video page could not be loaded: "),
         QStringLiteral("The quick-start video page's library registered no page")});
    return *library;
}
} // namespace

void OLQuickStartGuidePage::setFactory(Factory made) { pageLibrary().setFactory(std::move(made)); }

QString OLQuickStartGuidePage::libraryPath()
{
    // The function's own address tells which binary this code sits in, so the path follows the
    // program wherever it is installed.
    return OLLateLibrary<Factory>::besideLibraryOf(reinterpret_cast<const void *>(&OLQuickStartGuidePage::libraryPath),
                                                   QStringLiteral("libBrevanoWebForPowerPointVideo.so"));
}

OLQuickStartGuidePage *OLQuickStartGuidePage::create(const std::optional<OLQuickStartGuideItem> &item)
{
    const Factory made = pageLibrary().factory(libraryPath());
    return made ? made(item) : nullptr;
}
