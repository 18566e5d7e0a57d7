/*
 * Builds a minimal application bundle in a temporary directory and registers it with OLBundle as
 * the main bundle until the object is destroyed. Code that asks for the main bundle then sees the
 * version, name and region given here. Resources are added after construction, into the same
 * folder that resourcePath() names.
 */
#pragma once

// A bundle-shaped folder of this test's own, made the main bundle while it lives.

#include "platform/OLBundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TestBundle {
public:
    explicit TestBundle(const QString &version = QStringLiteral("4.2.1"),
                        const QString &name = QStringLiteral("Brevano web for PowerPoint"),
                        const QString &developmentRegion = QStringLiteral("en"))
    {
        // Creates Contents on the way to Resources, which the Info.plist below needs before it can
        // be opened.
        QDir().mkpath(resourcePath());
        QFile plist(m_dir.filePath(QStringLiteral("Test.app/Contents/Info.plist")));
        EXPECT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                   "<key>CFBundleDevelopmentRegion</key><string>%1</string>"
                                   "<key>CFBundleName</key><string>%2</string>"
                                   "<key>CFBundleVersion</key><string>%3</string></dict></plist>\n")
                        .arg(developmentRegion, name, version)
                        .toUtf8());
        // Closing flushes the buffered text to disk before fromPath() is given the folder.
        plist.close();
        OLBundle::setMain(OLBundle::fromPath(m_dir.filePath(QStringLiteral("Test.app"))));
    }
    // Runs before m_dir is destroyed, so the main bundle is unset while its folder still exists.
    ~TestBundle() { OLBundle::setMain(nullptr); }

    QString resourcePath() const { return m_dir.filePath(QStringLiteral("Test.app/Contents/Resources")); }
    void writeResource(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(QDir(resourcePath()).filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The application's own resource of that name, from its source folder.
    void copyShippedResource(const QString &fileName) const
    {
        // QFile::copy does not overwrite, so a second copy of the same name fails the assertion.
        ASSERT_TRUE(QFile::copy(QStringLiteral(BWA_RESOURCES_DIR "/") + fileName, QDir(resourcePath()).filePath(fileName)))
            << fileName.toStdString();
    }

private:
    QTemporaryDir m_dir;
};
