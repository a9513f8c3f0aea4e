#include "printers.h"
#include "windows/queries/accountqueries.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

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

TEST(AccountChecks, ServerAnswersOfTheOldAccount) {
    EXPECT_EQ(OldAccountRefusal(0), std::nullopt);
    EXPECT_EQ(OldAccountRefusal(1), (AccountRefusal{"原帐号输入错误!", AccountBox::OldName}));
    EXPECT_EQ(OldAccountRefusal(2), (AccountRefusal{"原密码输入错误!", AccountBox::OldPassword}));
    EXPECT_EQ(OldAccountRefusal(3), std::nullopt); // the name is taken: no box of the old account
}

} // namespace
} // namespace qadrex
