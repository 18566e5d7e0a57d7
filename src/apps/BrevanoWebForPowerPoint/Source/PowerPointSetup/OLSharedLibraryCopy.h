#pragma once

#include <QString>

// The add-in loads its socket sender, OLSharedLib, from a fixed folder outside
// PowerPoint's sandbox; the add-in application puts a fresh copy there at every start.
namespace OLSharedLibraryCopy {

inline const QString kFolderKey = QStringLiteral("osterlinTempFolder");
inline const QString kFolderDefault = QStringLiteral("/tmp/Osterlin");
inline const QString kResourceName = QStringLiteral("OLSharedLib.2.0.0");
inline const QString kResourceType = QStringLiteral("dylib");
inline const QString kCopyName = QStringLiteral("~$OLSharedLib.2.0.0.dylib");
inline const QString kLogComponent = QStringLiteral("AppDelegate");

// The configured folder and the copy's path in it.
QString folderPath();
QString copyPath();

// Copies the bundle's library into the folder, replacing an earlier copy. The folder is
// made with mode 0700; one that is a symbolic link, not a folder, or owned by another
// user is refused, since whoever controls it chooses the code PowerPoint loads. The copy
// is written under a temporary name and renamed into place, so the add-in never loads
// half a file. Each failure is logged; false then.
bool copySharedLibrary();

} // namespace OLSharedLibraryCopy
