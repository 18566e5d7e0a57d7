#include "BVUI/UI/Windows/OLFontPreload.h"

#include "platform/OLQueue.h"

#include <QFontDatabase>
#include <QStringList>

namespace OLFontPreload {

void begin(std::function<void()> done)
{
    // The database fills itself under its own lock, whichever thread asks first.
    OLQueue::global()->async([done = std::move(done)] {
        QFontDatabase::families();
        if (done)
            done();
    });
}

} // namespace OLFontPreload
