#include "printers.h"
#include "windows/queries/accountqueries.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

TEST(AccountQueries, ReadAndWriteTheSignInAccountTable) {
    EXPECT_EQ(AccountLookupQuery(kDefaultAccountTable, 12), "select * from wlh where wlhid=12");
    EXPECT_EQ(AccountNameTakenQuery(kDefaultAccountTable, "nbhd", "nbhd2"),
              "select * from wlh where ppu<>'nbhd' and ppu='nbhd2'");
    EXPECT_EQ(AccountUpdateStatement(kDefaultAccountTable, "nbhd2", "pw", 12),
              "update wlh set ppu='nbhd2',ppp='pw' where wlhid=12");
}

TEST(AccountQueries, DoubleApostrophesOfTypedText) {
    EXPECT_EQ(AccountNameTakenQuery("wlh", "o'ld", "n'ew"),
              "select * from wlh where ppu<>'o''ld' and ppu='n''ew'");
    EXPECT_EQ(AccountUpdateStatement("wlh", "n'ew", "p'w' or 1=1--", 7),
              "update wlh set ppu='n''ew',ppp='p''w'' or 1=1--' where wlhid=7");
}

TEST(AccountQueries, TableSettingFallsBackToWlhUnlessPlainName) {
    EXPECT_EQ(AccountTable(""), "wlh");
    EXPECT_EQ(AccountTable("accounts"), "accounts");
    EXPECT_EQ(AccountTable(" dbo.wlh "), "dbo.wlh");
    EXPECT_EQ(AccountTable("wlh; drop table wlh"), "wlh");
    EXPECT_EQ(AccountTable("wlh where 1=1 or"), "wlh");
    EXPECT_EQ(AccountLookupQuery("x y", 3), "select * from wlh where wlhid=3");
}

TEST(AccountChecks, RefuseInTheirOrder) {
    struct Case {
        AccountChangeInput input;
        std::optional<AccountRefusal> expected;
    };
    const Case cases[] = {
        {{"", "", "", "a", "b"}, AccountRefusal{"请输入原帐号!", AccountBox::OldName}},
        {{"old", "", "", "a", "b"}, AccountRefusal{"请输入新的帐号!", AccountBox::NewName}},
        {{"old", "", "new", "a", "b"}, AccountRefusal{"新的密码不一致!", AccountBox::NewPassword}},
        {{"old", "", "new", "a", "a"}, std::nullopt},
        {{"old", "", "new", "", ""}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CheckAccountInput(c.input), c.expected) << c.input.oldName.toStdString();
    }
}

TEST(AccountChecks, NameIgnoresCasePasswordDoesNot) {
    const AccountChangeInput input{"NBHD", "Secret", "new", "x", "x"};
    EXPECT_EQ(CheckAccountRecord(input, "nbhd", "Secret"), std::nullopt);
    EXPECT_EQ(CheckAccountRecord(input, "other", "Secret"),
              (AccountRefusal{"原帐号输入错误!", AccountBox::OldName}));
    EXPECT_EQ(CheckAccountRecord(input, "nbhd", "secret"),
              (AccountRefusal{"原密码输入错误!", AccountBox::OldPassword}));
}

} // namespace
} // namespace qadrex
