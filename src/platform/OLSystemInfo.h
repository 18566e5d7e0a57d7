#pragma once

#include <QString>
#include <QStringList>

// What the running system says about itself, read the Linux way.
namespace OLSystemInfo {

// The distribution's name and version from os-release ("/etc/os-release", else
// "/usr/lib/os-release"), such as "Debian GNU/Linux 12": NAME, then VERSION_ID when
// there is one. "Linux" with the kernel's release when neither file names the system.
QString operatingSystemText();
// The same from the text of an os-release file; "" when it names no system.
QString operatingSystemText(const QByteArray &osRelease);

// The user's preferred languages, most preferred first, as language tags ("en-GB").
// The "C" and "POSIX" locales, which name no language, count as English ("en").
QStringList preferredLanguages();
// The same rule applied to a list of tags as the locale reports them.
QStringList preferredLanguages(const QStringList &localeLanguages);

// The hardware address as six lower-case hexadecimal pairs joined by ":", "" when there is
// none: the first interface in name order that is not loopback, has a non-zero 6-byte
// address and is backed by a device; failing that, the first non-loopback interface with a
// non-zero address. Stored credentials derive their key from this text, so neither its form
// nor the choice may change.
QString primaryHardwareAddress();
// The same choice over a folder laid out like /sys/class/net.
QString primaryHardwareAddress(const QString &netClassFolder);

} // namespace OLSystemInfo
