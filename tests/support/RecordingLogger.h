#pragma once

// The one recording logger of the tests (header-only: it needs BVDataObjects, which the
// tests that include it link, while BVTestSupport links the platform only).
#include "BVDataObjects/Logger/OLLogger.h"
#include "BVDataObjects/Logger/OLLoggerProtocol.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

struct LogLine {
    QString message;
    QString component;
    OLLogLevel level = OLLogLevel::info;
    bool writeToFile = true;
    // "<component>: <message>"
    QString text() const { return component + QStringLiteral(": ") + message; }
    // "<level> <component>: <message>", the level as its raw value ("error")
    QString leveledText() const { return toRawValue(level) + QLatin1Char(' ') + text(); }
};

// Records every line logged through it, from any thread.
class RecordingLogger : public OLLoggerProtocol {
public:
    void initializeLogger(const QString &, const QString &, const QString &, std::shared_ptr<OLCrashReporterProtocol>) override {}
    void logMessage(const QString &message, const QString &component, OLLogLevel level) override
    {
        logMessage(message, component, level, true);
    }
    void logMessage(const QString &message, const QString &component, OLLogLevel level, bool writeToFile) override
    {
        std::lock_guard lock(m_mutex);
        m_lines.append({message, component, level, writeToFile});
    }

    QList<LogLine> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    // Each line as "<component>: <message>".
    QStringList texts() const
    {
        QStringList result;
        for (const LogLine &line : lines())
            result << line.text();
        return result;
    }
    // Each line as "<level> <component>: <message>".
    QStringList leveledTexts() const
    {
        QStringList result;
        for (const LogLine &line : lines())
            result << line.leveledText();
        return result;
    }
    // The first line whose message starts with prefix, if any.
    std::optional<LogLine> find(const QString &prefix) const
    {
        for (const LogLine &line : lines())
            if (line.message.startsWith(prefix))
                return line;
        return std::nullopt;
    }
    // How many messages start with prefix.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const LogLine &line : lines())
            n += line.message.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    mutable std::mutex m_mutex;
    QList<LogLine> m_lines;
};

// Makes a logger the shared one for a scope and puts the previous one back after it.
class SharedLoggerScope {
public:
    explicit SharedLoggerScope(std::shared_ptr<OLLoggerProtocol> logger) : m_previous(OLLogger::sharedLogger())
    {
        OLLogger::setSharedLogger(std::move(logger));
    }
    ~SharedLoggerScope() { OLLogger::setSharedLogger(m_previous); }
    SharedLoggerScope(const SharedLoggerScope &) = delete;
    SharedLoggerScope &operator=(const SharedLoggerScope &) = delete;

private:
    std::shared_ptr<OLLoggerProtocol> m_previous;
};
