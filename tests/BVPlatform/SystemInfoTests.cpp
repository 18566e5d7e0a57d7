/*
 * Checks how os-release text becomes a system name and how locale names become language tags,
 * first with fixed tables and then on the machine running the test.
 */
#include "platform/OLSystemInfo.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSysInfo>

TEST(SystemInfo, OperatingSystemIsTheDistributionsNameAndVersion)
{
    // Name and version are joined by a space, and a missing version leaves the name alone.
    // PRETTY_NAME is not used: the first case gives \"Debian GNU/Linux 12\" without
    // \"(bookworm)\". Without a NAME the text is empty.
    const struct {
        const char *osRelease;
        const char *text;
    } cases[] = {
        {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n",
         "Debian GNU/Linux 12"},
        {"NAME=Fedora\nVERSION_ID=39\n", "Fedora 39"},
        {"NAME='Arch Linux'\nID=arch\n", "Arch Linux"}, // rolling: no version
        {"# NAME=Commented\nNAME=\"Say \\\"hi\\\"\"\nVERSION_ID=1.2\n", "Say \"hi\" 1.2"},
        {"ID=unknown\n", ""},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLSystemInfo::operatingSystemText(QByteArray(c.osRelease)), QString::fromUtf8(c.text)) << c.osRelease;

    // This machine: never a kernel number under another system's name.
    const QString here = OLSystemInfo::operatingSystemText();
    EXPECT_FALSE(here.startsWith(QStringLiteral("macOS")));
    QFile osRelease(QStringLiteral("/etc/os-release"));
    // The call without an argument must agree with the file where it can be read; elsewhere it
    // still has to give some text.
    if (osRelease.open(QIODevice::ReadOnly))
        EXPECT_EQ(here, OLSystemInfo::operatingSystemText(osRelease.readAll()));
    else
        EXPECT_FALSE(here.isEmpty());
}

TEST(SystemInfo, PreferredLanguagesNameARealLanguage)
{
    // C and POSIX name no language and become en, underscores become hyphens, blank entries are
    // dropped, and an empty list stays empty.
    const struct {
        QStringList locale;
        QStringList preferred;
    } cases[] = {
        {{"C"}, {"en"}},
        {{"POSIX"}, {"en"}},
        {{"C.UTF-8"}, {"en"}},
        {{"en-GB", "en-Latn-GB"}, {"en-GB", "en-Latn-GB"}},
        {{"de_AT"}, {"de-AT"}},
        {{" ", "fr"}, {"fr"}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OLSystemInfo::preferredLanguages(c.locale), c.preferred) << c.locale.join(',').toStdString();
    EXPECT_FALSE(OLSystemInfo::preferredLanguages().contains(QStringLiteral("C")));
}
