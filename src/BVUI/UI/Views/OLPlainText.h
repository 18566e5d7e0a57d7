#pragma once

#include <QString>

// Texts from participants and servers (answers, names, session identifiers) shown as
// written. Qt lays out a tool tip, or a label's text, that merely looks like markup as rich
// text: an answer of nested tables then holds the main thread for minutes, and a course
// called "<b>Physics</b>" loses its tags. Labels take such texts with Qt::PlainText; tool
// tips and menu items, which have no such switch, go through these.
namespace OLPlainText {

// A tool tip showing the text as written: escaped inside a fixed paragraph, so it is never
// read as markup and still wraps. "" (no tool tip) for "".
QString toolTip(const QString &text);
// A menu item's title showing the text as written: a lone "&" would mark a shortcut.
QString menuItemTitle(const QString &text);

} // namespace OLPlainText
