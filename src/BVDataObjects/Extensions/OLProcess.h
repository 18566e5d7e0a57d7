#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// A child process to start: a program and its arguments. Nothing here starts it.
struct OLProcess {
    QString launchPath;
    QStringList arguments;

    // The first token is the program, the rest its arguments. Tokens are split at
    // blanks; a single or double quote runs to the same quote or the end of the text;
    // no escapes are read and empty tokens are dropped. Nothing without a token.
    static std::optional<OLProcess> processFromCommandLineString(const QString &commandLine);

    bool operator==(const OLProcess &other) const = default;
};
