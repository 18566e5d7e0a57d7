#pragma once

#include <QJsonObject>
#include <QString>

// Reads exactly the AppleScript texts the add-in application writes and turns each into
// a request for the PowerPoint stand-in. Anything else is a syntax error, so a script
// that drifts from its form fails loudly instead of doing something else.
namespace ScriptParser {

struct Parsed {
    QJsonObject request; // "op", "application" and the op's values
    bool requiresRunning = true; // the script tests "if it is running"
    bool launches = false; // the script starts PowerPoint when it is not running
    QString error; // set when the text is not one of the forms
    bool ok() const { return error.isEmpty(); }
};

Parsed parse(const QString &script);

} // namespace ScriptParser
