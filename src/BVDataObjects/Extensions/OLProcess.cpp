/*
 * Cuts a command line into tokens in one left-to-right pass, without a shell, so variables and
 * wildcards stay as typed. The first token that is not empty becomes the program and later ones
 * are collected in order as its arguments. A text that yields no token gives std::nullopt.
 */
#include "BVDataObjects/Extensions/OLProcess.h"

namespace {

bool isWhiteSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B)
           || c == QChar(0x0C) || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

std::optional<OLProcess> OLProcess::processFromCommandLineString(const QString &commandLine)
{
    const qsizetype n = commandLine.size();
    auto skipWhiteSpace = [&](qsizetype pos) {
        while (pos < n && isWhiteSpace(commandLine[pos]))
            ++pos;
        return pos;
    };

    std::optional<QString> launchPath;
    QStringList arguments;
    qsizetype pos = 0;
    while (skipWhiteSpace(pos) < n) {
        const QChar c = commandLine[pos];
        QString token;
        if (c == QLatin1Char(' ')) {
            ++pos;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // White space right after the opening quote is skipped as well, so "  a b" in quotes
            // gives the token a b.
            pos = skipWhiteSpace(pos + 1);
            const qsizetype close = commandLine.indexOf(c, pos);
            const qsizetype end = close < 0 ? n : close;
            token = commandLine.mid(pos, end - pos);
            pos = close < 0 ? n : close + 1;
        } else {
            pos = skipWhiteSpace(pos);
            // Only a space ends an unquoted token; a tab or quote further inside stays part of it,
            // so x"y z" gives x"y and z".
            const qsizetype blank = commandLine.indexOf(QLatin1Char(' '), pos);
            const qsizetype end = blank < 0 ? n : blank;
            token = commandLine.mid(pos, end - pos);
            pos = end;
        }
        if (token.isEmpty())
            continue;
        if (!launchPath)
            launchPath = token;
        else
            arguments.append(token);
    }
    if (!launchPath)
        return std::nullopt;
    return OLProcess{*launchPath, arguments};
}
