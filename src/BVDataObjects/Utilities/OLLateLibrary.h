#pragma once

#include "BVDataObjects/Logger/OLLogger.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QString>

#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <utility>

// A library that a program loads the first time one of its windows is needed (a pane on
// the web engine, a page on Qt Multimedia), so that a run that never shows one never pays
// for it. Loaded, the library registers its factory here; it is never unloaded, as its
// classes and back end stay for the rest of the run. Any thread.
template <typename Factory>
class OLLateLibrary {
public:
    struct Texts {
        QString component; // of the log lines
        QString loadFailed; // followed by the loader's reason
        QString registeredNothing;
    };

    explicit OLLateLibrary(Texts texts) : m_texts(std::move(texts)) {}

    void setFactory(Factory made)
    {
        std::lock_guard lock(m_mutex);
        m_factory = std::move(made);
    }

    // What is registered now, without loading anything.
    Factory registeredFactory() { return registered(); }

    // The registered factory, after loading the library at `path` when none is yet;
    // empty (logged) when the library cannot be loaded or registers nothing.
    Factory factory(const QString &path)
    {
        if (Factory made = registered())
            return made;
        QLibrary library(path);
        // Every symbol bound now: one the program does not give fails the load, here,
        // rather than a call halfway through a window.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!library.load()) {
            logError(m_texts.loadFailed + library.errorString());
            return {};
        }
        Factory made = registered();
        if (!made)
            logError(m_texts.registeredNothing);
        return made;
    }

    // The file `fileName` in the folder of the library that holds `anchor`; when the
    // program itself holds it (a program that holds our libraries), in the Frameworks
    // folder of the program's bundle. "" when that is not known.
    static QString besideLibraryOf(const void *anchor, const QString &fileName)
    {
        Dl_info info{};
        link_map *holder = nullptr;
        if (!dladdr1(anchor, &info, reinterpret_cast<void **>(&holder), RTLD_DL_LINKMAP) || !holder || !holder->l_name)
            return {};
        // The program's own entry has no name.
        if (!*holder->l_name) {
            const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
            if (program.isEmpty())
                return {};
            return QDir::cleanPath(QFileInfo(program).absolutePath() + QStringLiteral("/../Frameworks/") + fileName);
        }
        return QFileInfo(QString::fromLocal8Bit(holder->l_name)).canonicalPath() + QLatin1Char('/') + fileName;
    }

private:
    Factory registered()
    {
        std::lock_guard lock(m_mutex);
        return m_factory;
    }
    void logError(const QString &message) const
    {
        if (const auto &logger = OLLogger::sharedLogger())
            logger->logMessage(message, m_texts.component, OLLogLevel::error);
    }

    const Texts m_texts;
    std::mutex m_mutex;
    Factory m_factory;
};
