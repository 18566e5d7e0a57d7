/*
 * Renders an error as "domain code", adding ": description" only when there is one; userInfo is
 * left out of both outputs.
 */
#include "platform/OLError.h"

QString OLError::toString() const
{
    QString text = domain + QLatin1Char(' ') + QString::number(code);
    if (!description.isEmpty())
        text += QStringLiteral(": ") + description;
    return text;
}

QDebug operator<<(QDebug dbg, const OLError &error)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace() << "OLError(" << error.toString() << ')';
    return dbg;
}
