#include "accountqueries.h"

#include "sqltext.h"

#include <QRegularExpression>

namespace qadrex {

std::optional<AccountRefusal> CheckAccountInput(const AccountChangeInput& input) {
    if (input.oldName.isEmpty()) {
        return AccountRefusal{QStringLiteral("请输入原帐号!"), AccountBox::OldName};
    }
    if (input.newName.isEmpty()) {
        return AccountRefusal{QStringLiteral("请输入新的帐号!"), AccountBox::NewName};
    }
    if (input.newPassword != input.repeatedPassword) {
        return AccountRefusal{QStringLiteral("新的密码不一致!"), AccountBox::NewPassword};
    }
    return std::nullopt;
}

std::optional<AccountRefusal> OldAccountRefusal(int serverAnswer) {
    if (serverAnswer == 1)
        return AccountRefusal{QStringLiteral("原帐号输入错误!"), AccountBox::OldName};
    if (serverAnswer == 2)
        return AccountRefusal{QStringLiteral("原密码输入错误!"), AccountBox::OldPassword};
    return std::nullopt;
}

} // namespace qadrex
