/*
 * Converts plain text into forms that Qt's tool tips and menus display literally.
 */
#include "BVUI/UI/Views/OLPlainText.h"

#include <QTextDocument>

namespace OLPlainText {

QString toolTip(const QString &text)
{
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString menuItemTitle(const QString &text)
{
    QString title = text;
    // "R&D" becomes "R&&D", which a menu shows as "R&D".
    title.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return title;
}

} // namespace OLPlainText
