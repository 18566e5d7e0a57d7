#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>

// A bundle-shaped folder: <name>.app/Contents/{MacOS, Info.plist, Resources}.
class OLBundle {
public:
    // The bundle around the running executable; else the executable's folder.
    static std::shared_ptr<OLBundle> main();
    static void setMain(const std::shared_ptr<OLBundle> &bundle);
    static std::shared_ptr<OLBundle> fromPath(const QString &bundlePath);

    QString bundlePath() const { return m_path; }
    QString contentsPath() const;
    QString resourcePath() const;
    QString executableFolderPath() const;
    QString infoPlistPath() const;

    QVariant infoValue(const QString &key) const;
    QVariantMap infoDictionary() const { return m_info; }
    QString bundleIdentifier() const { return infoValue(QStringLiteral("CFBundleIdentifier")).toString(); }

    // "" when the resource does not exist.
    QString pathForResource(const QString &name, const QString &type) const;
    QStringList preferredLocalizations() const;

    // Reads an XML property list's top-level dictionary (strings, numbers, Booleans, arrays).
    // Empty when the file is no property list that is safe to read.
    static QVariantMap readPropertyList(const QString &path);
    // Why bytes must not reach an XML reader as a property list (an internal DTD subset, a
    // tag of many attributes), or null.
    static const char *propertyListRefusal(QByteArrayView bytes);

private:
    explicit OLBundle(const QString &path);
    QString m_path;
    bool m_flat = false; // not a bundle: resources sit beside the executable
    QVariantMap m_info;
};
