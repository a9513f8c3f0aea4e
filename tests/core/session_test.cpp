#include "core/fileversion.h"
#include "core/helppage.h"
#include "core/inifile.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/system.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

using namespace qadrex;

namespace {

TEST(SessionTest, StartsEmptyAndTakesStartupValues) {
    const SessionRecord fresh;
    EXPECT_TRUE(fresh.ForwarderIds.isEmpty());
    EXPECT_EQ(fresh.ServerKind, 0);
    EXPECT_FALSE(fresh.RefuseOtherVersions);
    EXPECT_TRUE(fresh.InDaysBack.isEmpty());

    Session.StartFlag = true;
    ApplyStartupValues();
    EXPECT_EQ(Session.IniFileName, SettingsFolder() + "qadrex.ini");
    EXPECT_EQ(Session.ProductCode, "qadrex_q");
    EXPECT_EQ(Session.FileVersion, ProgramFileVersion());
    EXPECT_EQ(Session.DatabaseName, "qadrex");
    EXPECT_FALSE(Session.StartFlag);
    EXPECT_EQ(Session.Protocol, "socket");
    EXPECT_EQ(Session.ExcelProgId, "excel.application");
    EXPECT_EQ(Session.ComputerName, GetComputerNameText());
    EXPECT_TRUE(Session.UserName.isEmpty());
    EXPECT_EQ(Session.ServerPort, 0);
    EXPECT_EQ(KeltraIniFileName(), SettingsFolder() + "keltra.ini");
    Session = SessionRecord();
}

// Points the private settings folder at a folder of the test's own for its lifetime.
class ConfigHome {
public:
    explicit ConfigHome(const QString& path)
        : m_had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")), m_previous(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", path.toUtf8());
    }
    ~ConfigHome() {
        if (m_had) {
            qputenv("XDG_CONFIG_HOME", m_previous);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

private:
    bool m_had;
    QByteArray m_previous;
};

TEST(SessionTest, StartupReadsSiteSettingsFromQadrexIni) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ConfigHome home(dir.path());
    ASSERT_TRUE(QDir().mkpath(dir.filePath("qadrex")));
    ASSERT_TRUE(
        IniFile(dir.filePath("qadrex/qadrex.ini")).writeString("settings", "helphost", "help.site.test"));
    ApplyStartupValues();
    EXPECT_EQ(Session.IniFileName, dir.filePath("qadrex/qadrex.ini"));
    EXPECT_EQ(commonSettings().helpHost, "help.site.test");
    EXPECT_EQ(commonSettings().scrambleKey, kDefaultScrambleKey);
    commonSettings() = CommonSettings();
    Session = SessionRecord();
}

TEST(SessionTest, SettingsLiveInAPrivateFolderOfTheUser) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ConfigHome home(dir.path());
    const QString folder = dir.filePath("qadrex");
    // Made on first use, readable by the user alone.
    EXPECT_EQ(SettingsFolder(), folder + "/");
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
    // A folder that lets others in is tightened.
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
    EXPECT_EQ(SettingsFolder(), folder + "/");
    EXPECT_EQ(QFile::permissions(folder) & 0x0077, QFileDevice::Permissions());
    // A link planted in the folder's place is never followed: nothing is read or written.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder));
    ASSERT_TRUE(IniFile(elsewhere.filePath("qadrex.ini")).writeString("last", "ip", "10.6.6.6"));
    EXPECT_EQ(SettingsFolder(), QString());
    ApplyStartupValues();
    EXPECT_EQ(Session.IniFileName, QString());
    EXPECT_EQ(KeltraIniFileName(), QString());
    IniFile ini(Session.IniFileName);
    EXPECT_EQ(ini.readString("last", "ip", "none"), "none");
    EXPECT_FALSE(ini.writeString("last", "ip", "10.0.0.1"));
    EXPECT_TRUE(
        SettingsSaveFailureText(QString()).startsWith(QStringLiteral("设置保存失败,不能写入") + folder));
    commonSettings() = CommonSettings();
    Session = SessionRecord();
}

TEST(SessionTest, SysParamsLookUpByName) {
    ServerParams params;
    params.append("rsql_allxhzt=1,2,3");
    params.append("=");
    params.append("other=a=b");
    EXPECT_EQ(params.valueOf("rsql_allxhzt"), "1,2,3");
    EXPECT_EQ(params.valueOf("RSQL_ALLXHZT"), "1,2,3");
    EXPECT_EQ(params.valueOf("other"), "a=b");
    EXPECT_EQ(params.valueOf("missing"), "");
    EXPECT_EQ(params.valueOf(""), "");
    EXPECT_TRUE(SysParams.isEmpty());
}

class HelpPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = SetUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void TearDown() override {
        SetUrlOpener(m_previous);
        commonSettings() = CommonSettings();
    }

    UrlOpener m_previous;
    QList<QUrl> m_opened;
};

TEST_F(HelpPageTest, OpensVendorPageForForm) {
    EXPECT_TRUE(OpenHelpPage("frmjc"));
    ASSERT_EQ(m_opened.size(), 1);
    EXPECT_EQ(m_opened.at(0).toString(),
              QString("http://") + kDefaultHelpHost + "/help/wbgm.asp?FormCode=KEWMSfrmjc");
}

TEST_F(HelpPageTest, HostComesFromSettingsAndFormNameIsEncoded) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini(dir.filePath("qadrex.ini"));
    ASSERT_TRUE(ini.writeString("settings", "helphost", "https://help.example.org:8443"));
    LoadCommonSettings(ini);
    EXPECT_EQ(commonSettings().scrambleKey, kDefaultScrambleKey);
    EXPECT_TRUE(OpenHelpPage("a&b=c"));
    ASSERT_EQ(m_opened.size(), 1);
    const QUrl url = m_opened.at(0);
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.host(), "help.example.org");
    EXPECT_EQ(url.port(), 8443);
    EXPECT_EQ(url.path(), "/help/wbgm.asp");
    EXPECT_EQ(QUrlQuery(url).queryItems().size(), 1); // the form name cannot add parameters
    EXPECT_EQ(QUrlQuery(url).queryItemValue("FormCode", QUrl::FullyDecoded), "KEWMSa&b=c");
}

TEST(SettingsTest, ScrambleKeyHasElevenCharactersAndCanBeChanged) {
    EXPECT_EQ(QString(kDefaultScrambleKey).size(), 11);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    IniFile ini(dir.filePath("qadrex.ini"));
    ASSERT_TRUE(ini.writeString("Settings", "ScrambleKey", "another-key"));
    LoadCommonSettings(ini);
    EXPECT_EQ(commonSettings().scrambleKey, "another-key");
    ASSERT_TRUE(ini.writeString("settings", "scramblekey", ""));
    LoadCommonSettings(ini);
    EXPECT_EQ(commonSettings().scrambleKey, kDefaultScrambleKey);
    commonSettings() = CommonSettings();
}

} // namespace
