/*
 * Builds AppleScript source as text and parses what one of the scripts returns; nothing here runs
 * a script. The builders refuse unacceptable paths first, then open a tell block through
 * tellApplication and join their lines. presentationBoundsReadBack and
 * presentationBoundsFromOutput form a pair: the order of the list in one fixes what each index
 * means in the other. The functions share no state and can be called in any order.
 */
#include "PowerPointSetup/OLPowerPointScripts.h"

#include <QByteArray>
#include <QLocale>

#include <cmath>
#include <limits>

namespace OLPowerPointScripts {

namespace {
QString lines(const QStringList &parts) { return parts.join(QLatin1Char('\n')); }
QString tellApplication(const QString &path) { return QStringLiteral("tell application ") + quoted(path); }
} // namespace

QString escaped(const QString &text)
{
    QString result = text;
    // Backslashes must go first. The four characters a\"b become a\\"b here and a\\\"b after the
    // next step; in the reverse order the backslash added before the quote would itself be
    // doubled, and the quote would end the string.
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    result.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return result;
}

QString quoted(const QString &text) { return QLatin1Char('"') + escaped(text) + QLatin1Char('"'); }

// Escaping leaves line breaks alone, so the builders test for them separately before they use a
// path.
bool isAcceptablePath(const QString &path) { return !path.contains(QLatin1Char('\n')) && !path.contains(QLatin1Char('\r')); }

std::optional<QString> macroCall(const QString &powerPointPath, const QString &macroName, const QStringList &parameters)
{
    if (!isAcceptablePath(powerPointPath) || !isAcceptablePath(macroName))
        return std::nullopt;
    QString call = QStringLiteral(" run VB macro macro name ") + quoted(macroName);
    // Without parameters the whole clause is left out instead of sending an empty list. The
    // parameters c and d"e give {"c","d\"e"}: each is quoted by itself, so a comma inside one
    // cannot split it.
    if (!parameters.isEmpty()) {
        QStringList quotedParameters;
        quotedParameters.reserve(parameters.size());
        for (const QString &parameter : parameters)
            quotedParameters << quoted(parameter);
        call += QStringLiteral("  list of parameters {") + quotedParameters.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    // The running test keeps the macro call from being sent to a PowerPoint that is not open; the
    // script then ends without doing anything.
    return lines({tellApplication(powerPointPath), QStringLiteral("if it is running then"), call, QStringLiteral(" end if"),
                  QStringLiteral(" end tell")});
}

std::optional<QString> registerAddIn(const QString &powerPointPath, const QString &addInPath, bool powerPointRunning)
{
    if (!isAcceptablePath(powerPointPath) || !isAcceptablePath(addInPath))
        return std::nullopt;
    const QString registration = QStringLiteral("set myAddIn to register add in ") + quoted(addInPath);
    // Setting loaded to false before true makes an add-in that is already loaded go through a
    // fresh load; setting true alone would leave it as it was.
    if (powerPointRunning)
        return lines({tellApplication(powerPointPath), registration, QStringLiteral("set loaded of myAddIn to false"),
                      QStringLiteral("set loaded of myAddIn to true"), QStringLiteral("end tell")});
    // The start-up dialog setting is read up to three times, as the nested try blocks catch the
    // first two failures. A third failure lies outside both and ends the script before the add-in
    // is registered. The dialog is turned off ahead of the registration and once more after
    // loading.
    return lines({tellApplication(powerPointPath), QStringLiteral("set showGallery to false"), QStringLiteral("try"),
                  QStringLiteral("set showGallery to start up dialog"), QStringLiteral("on error"), QStringLiteral("try"),
                  QStringLiteral("set showGallery to start up dialog"), QStringLiteral("on error"),
                  QStringLiteral("set showGallery to start up dialog"), QStringLiteral("end try"), QStringLiteral("end try"),
                  QStringLiteral("set start up dialog to false"), registration, QStringLiteral("set loaded of myAddIn to true"),
                  QStringLiteral("set start up dialog to false"), QStringLiteral("activate"), QStringLiteral("end tell")});
}

std::optional<QString> runSlideShow(const QString &powerPointPath, bool presenterView)
{
    if (!isAcceptablePath(powerPointPath))
        return std::nullopt;
    // The presenter choice is written to the settings object before the run command, so it applies
    // to the show being started. There is no running test here, unlike in the window scripts.
    return lines({tellApplication(powerPointPath),
                  QStringLiteral(" set slideshowsettings to active presentation's slide show settings"),
                  QStringLiteral(" set show with presenter of slideshowsettings to ")
                      + (presenterView ? QStringLiteral("true") : QStringLiteral("false")),
                  QStringLiteral(" run slide show slideshowsettings"), QStringLiteral(" end tell")});
}

std::optional<QString> selectLastDocumentWindow(const QString &powerPointPath)
{
    if (!isAcceptablePath(powerPointPath))
        return std::nullopt;
    return lines({tellApplication(powerPointPath), QStringLiteral("if it is running then"),
                  QStringLiteral(" select last document window"), QStringLiteral(" end if"), QStringLiteral(" end tell")});
}

std::optional<QString> activate(const QString &powerPointPath)
{
    if (!isAcceptablePath(powerPointPath))
        return std::nullopt;
    // The one-line form of if takes no end if, so the next line closes the tell block.
    return lines({tellApplication(powerPointPath), QStringLiteral("if it is running then activate"), QStringLiteral("end tell")});
}

std::optional<QString> setFrontDocumentWindowBounds(const QString &powerPointPath, const QRectF &bounds)
{
    if (!isAcceptablePath(powerPointPath))
        return std::nullopt;
    // decimalText writes a point whatever the user's locale; a decimal comma would be read as one
    // more separator in the list.
    const QStringList numbers{decimalText(bounds.x()), decimalText(bounds.y()), decimalText(bounds.width()),
                              decimalText(bounds.height())};
    // The inner test covers a running PowerPoint without a document window, where setting the
    // bounds would raise a script error.
    return lines(
        {tellApplication(powerPointPath), QStringLiteral("if it is running then"),
         QStringLiteral(" if exists front document window then"),
         QStringLiteral("set bounds of front document window to {") + numbers.join(QStringLiteral(", ")) + QLatin1Char('}'),
         QStringLiteral("end if"), QStringLiteral("end if"), QStringLiteral("end tell")});
}

std::optional<QString> presentationBoundsReadBack(const QString &powerPointPath)
{
    if (!isAcceptablePath(powerPointPath))
        return std::nullopt;
    // The result is set to an empty list before the tell block, so the final return has a value
    // when PowerPoint is not running or the window is a missing value. It is replaced only after
    // all four numbers were read.
    return lines({QStringLiteral("set presentationBounds to {}"), QLatin1Char(' ') + tellApplication(powerPointPath),
                  QStringLiteral(" if it is running then"),
                  QStringLiteral(" set slideShowWindow to slide show window of active presentation"),
                  QStringLiteral(" if slideShowWindow is not equal to missing value then"),
                  QStringLiteral(" set xPos to left position of slideShowWindow"),
                  QStringLiteral(" set yPos to top of slideShowWindow"),
                  QStringLiteral(" set slideWidth to width of slideShowWindow"),
                  QStringLiteral(" set slideHeight to height of slideShowWindow"),
                  QStringLiteral(" set presentationBounds to {xPos, yPos, slideWidth, slideHeight}"), QStringLiteral(" end if"),
                  QStringLiteral(" end if"), QStringLiteral("end tell"), QStringLiteral(" return presentationBounds")});
}

QRectF presentationBoundsFromOutput(const QByteArray &output)
{
    // Trimming removes the line end after the printed list, and blank output then counts as no
    // slide show.
    const QString text = QString::fromUtf8(output).trimmed();
    if (text.isEmpty())
        return {};
    const QStringList items = text.split(QLatin1Char(','));
    if (items.size() != 4)
        return {};
    // One bad item discards the whole rectangle, never part of it. "10, 20, 800, 600" gives left
    // 10, top 20, width 800 and height 600, while "10.5, 20, 800, 600" gives the zero rectangle.
    // Negative positions are accepted.
    qint32 values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const qlonglong value = items[i].trimmed().toLongLong(&ok);
        // Parsing in 64 bits lets the range test see an oversized number: 3000000000 is rejected
        // here instead of wrapping in the cast below.
        if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
            return {};
        values[i] = qint32(value);
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

QString decimalText(double value)
{
    // Infinity and NaN have no numeric form in the script, so they become zero.
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (text.contains(QLatin1Char('e'))) {
        // AppleScript reads plain decimals; window coordinates never need an exponent.
        text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    }
    // Whole numbers come out without a point: 100 becomes 100.0, and 1e20, already spelled out by
    // the step above, gets the same ending. 0.5 stays as it is.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace OLPowerPointScripts
