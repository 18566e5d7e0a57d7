// The printers every test source gets: a failed expectation on a Qt value prints text.
#include <gtest/gtest.h>

#include <QJsonObject>
#include <QVariant>

TEST(TestPrinters, QtValuesPrintAsText)
{
    using testing::PrintToString;
    EXPECT_EQ(PrintToString(QStringLiteral("caf\u00e9 \"x\"\n")), "\"caf\xc3\xa9 \\\"x\\\"\\n\"");
    EXPECT_EQ(PrintToString(QByteArray("a\0\xff", 3)), "\"a\\x00\\xff\"");
    EXPECT_EQ(PrintToString(QStringList{QStringLiteral("a"), QStringLiteral("b")}), "[\"a\", \"b\"]");
    EXPECT_EQ(PrintToString(QVariant(3)), "QVariant(int, 3)");
    EXPECT_EQ(PrintToString(QJsonObject{{"k", 1}}), "{\"k\":1}");
    EXPECT_EQ(PrintToString(std::optional<QString>(QStringLiteral("x"))), "(\"x\")");
}
