/*
 * Draws six characters from a 32-character alphabet without I, O, 0 and 1, and repeats until the
 * ID is neither active nor reserved.
 */
#include "PollingState.h"

#include <QRandomGenerator>

QString PollingState::newSessionId() const
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    for (;;) {
        QString id;
        for (int i = 0; i < 6; ++i)
            id.append(QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof(kAlphabet) - 1))]));
        if (!sessions.contains(id) && !reserved.contains(id))
            return id;
    }
}
