#include "core/checks.h"
#include "core/network.h"
#include "core/system.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

TEST(SystemTest, ComputerNameIsShortUpperCase) {
    const QString name = GetComputerNameText();
    EXPECT_LE(name.size(), 15);
    EXPECT_EQ(name, name.toUpper());
    EXPECT_FALSE(name.contains(QLatin1Char('.')));
}

TEST(SystemTest, TempFolderEndsWithSlash) {
    EXPECT_EQ(TempFolder(), QDir::tempPath() + "/");
}

TEST(SystemTest, TimestampNameIsComputerNameAndTime) {
    const QString stamp = TimestampName();
    ASSERT_TRUE(stamp.startsWith(GetComputerNameText()));
    static const QRegularExpression digits(QStringLiteral("^\\d{14}$"));
    EXPECT_TRUE(digits.match(stamp.mid(GetComputerNameText().size())).hasMatch()) << stamp.toStdString();
}

TEST(SystemTest, ApplicationTitleIsProgramNameWithoutExtension) {
    EXPECT_EQ(ApplicationTitle(), QString()); // no application object yet
    int argc = 1;
    char name[] = "core_system_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_EQ(ApplicationTitle(), "core_system_tests");
}

TEST(NetworkTest, ResolveHostKeepsPort) {
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"127.0.0.1:211", "127.0.0.1:211"},
        {"10.1.2.3:8687", "10.1.2.3:8687"},
        {"localhost:211", "127.0.0.1:211"},
        {"no-such-host.invalid", ""},
        {"no-such-host.invalid:80", ":80"},
        {"", ""},
        {":211", ":211"},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(ResolveHost(input), QString(expected)) << input;
    }
}

TEST(NetworkTest, LocalIPIsEmptyOrDotted) {
    const QString ip = LocalIP();
    EXPECT_TRUE(ip.isEmpty() || IsValidIPv4(ip)) << ip.toStdString();
}

TEST(NetworkTest, MacTextFormatsHardwareAddresses) {
    EXPECT_EQ(MacText("aa:bb:cc:0d:e:ff", "-"), "AA-BB-CC-0D-0E-FF");
    EXPECT_EQ(MacText("aa:bb:cc:0d:0e:ff", ""), "AABBCC0D0EFF");
    EXPECT_EQ(MacText("", "-"), "");
}

TEST(NetworkTest, AdapterMacShapes) {
    static const QRegularExpression plain(QStringLiteral("^[0-9A-F]{12}$"));
    static const QRegularExpression dashed(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"));
    EXPECT_EQ(AdapterMac(-1), "");
    EXPECT_EQ(AdapterMac(100000), "");
    const QString first = AdapterMac(0);
    EXPECT_TRUE(first.isEmpty() || plain.match(first).hasMatch()) << first.toStdString();
    const QString last = AdapterMacDashed();
    EXPECT_TRUE(last.isEmpty() || dashed.match(last).hasMatch()) << last.toStdString();
    EXPECT_EQ(first.isEmpty(), last.isEmpty());
}

} // namespace
