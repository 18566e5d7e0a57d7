#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

// The AppleScript texts sent to PowerPoint. Lines are joined by one line feed and the
// last line has none; leading blanks are part of the text.
//
// Every text put between double quotes (the application path, the add-in path, the
// macro parameters) is escaped the same way: backslashes doubled, then a backslash
// before each double quote, so no value can end its string and add script of its own.
// A path holding a line break is refused (nullopt): no installation has one, and a
// script built from it would not be the script we mean.
namespace OLPowerPointScripts {

// "\\" doubled first, then "\"" preceded by a backslash; nothing else changes.
QString escaped(const QString &text);
// The text in double quotes, escaped.
QString quoted(const QString &text);
// False for a path holding a carriage return or a line feed.
bool isAcceptablePath(const QString &path);

// tell application "<path>" / if it is running then / run VB macro ... / end if / end tell
std::optional<QString> macroCall(const QString &powerPointPath, const QString &macroName, const QStringList &parameters);

// Registers and loads the add-in. While PowerPoint runs the add-in is loaded afresh;
// otherwise the script starts PowerPoint, turns its start-up dialog off and activates it.
std::optional<QString> registerAddIn(const QString &powerPointPath, const QString &addInPath, bool powerPointRunning);

// Runs the active presentation's slide show, with or without the presenter view.
std::optional<QString> runSlideShow(const QString &powerPointPath, bool presenterView);
std::optional<QString> selectLastDocumentWindow(const QString &powerPointPath);
std::optional<QString> activate(const QString &powerPointPath);
// PowerPoint reads the four numbers as left, top, right and bottom.
std::optional<QString> setFrontDocumentWindowBounds(const QString &powerPointPath, const QRectF &bounds);
// Returns the slide-show window's {left, top, width, height}, or {} without one.
std::optional<QString> presentationBoundsReadBack(const QString &powerPointPath);

// The read-back's output ("x, y, width, height" as the runner prints a list): the
// rectangle when it holds exactly four whole numbers that fit 32 bits, else the zero one.
QRectF presentationBoundsFromOutput(const QByteArray &output);

// The shortest text that reads back as the same double, always with a fractional part.
QString decimalText(double value);

} // namespace OLPowerPointScripts
