#include "core/fileversion.h"
#include "core/helppage.h"
#include "core/inifile.h"
#include "core/session.h"
#include "core/settings.h"
#include "core/system.h"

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
    EXPECT_EQ(Session.IniFileName, TempFolder() + "qadrex.ini");
    EXPECT_EQ(Session.ProductCode, "qadrex_q");
    EXPECT_EQ(Session.FileVersion, ProgramFileVersion());
    EXPECT_EQ(Session.DatabaseName, "qadrex");
    EXPECT_FALSE(Session.StartFlag);
    EXPECT_EQ(Session.Protocol, "socket");
    EXPECT_EQ(Session.ExcelProgId, "excel.application");
    EXPECT_EQ(Session.ComputerName, GetComputerNameText());
    EXPECT_TRUE(Session.UserName.isEmpty());
    EXPECT_EQ(Session.ServerPort, 0);
    EXPECT_EQ(KeltraIniFileName(), TempFolder() + "keltra.ini");
    Session = SessionRecord();
}

TEST(SessionTest, StartupReadsSiteSettingsFromQadrexIni) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    qputenv("TMPDIR", dir.path().toUtf8());
    ASSERT_TRUE(IniFile(dir.filePath("qadrex.ini")).writeString("settings", "helphost", "help.site.test"));
    ApplyStartupValues();
    EXPECT_EQ(Session.IniFileName, dir.filePath("qadrex.ini"));
    EXPECT_EQ(commonSettings().helpHost, "help.site.test");
    EXPECT_EQ(commonSettings().scrambleKey, kDefaultScrambleKey);
    if (hadTmpDir) {
        qputenv("TMPDIR", previous);
    } else {
        qunsetenv("TMPDIR");
    }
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
