#include "accountqueries.h"

#include "sqltext.h"

#include <QRegularExpression>

namespace qadrex {

QString AccountTable(const QString& setting) {
    // The name is written into statements unquoted, so only a plain (optionally qualified) name passes.
    static const QRegularExpression plainName(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)?$)"));
    const QString name = setting.trimmed();
    return plainName.match(name).hasMatch() ? name : kDefaultAccountTable;
}

QString AccountLookupQuery(const QString& table, int forwarderId) {
    return QStringLiteral("select * from ") + AccountTable(table) + QStringLiteral(" where wlhid=") +
           QString::number(forwarderId);
}

QString AccountNameTakenQuery(const QString& table, const QString& oldName, const QString& newName) {
    return QStringLiteral("select * from ") + AccountTable(table) + QStringLiteral(" where ppu<>") +
           SqlLiteral(oldName) + QStringLiteral(" and ppu=") + SqlLiteral(newName);
}

QString AccountUpdateStatement(const QString& table, const QString& newName, const QString& newPassword,
                               int forwarderId) {
    return QStringLiteral("update ") + AccountTable(table) + QStringLiteral(" set ppu=") +
           SqlLiteral(newName) + QStringLiteral(",ppp=") + SqlLiteral(newPassword) +
           QStringLiteral(" where wlhid=") + QString::number(forwarderId);
}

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

std::optional<AccountRefusal> CheckAccountRecord(const AccountChangeInput& input, const QString& storedName,
                                                 const QString& storedPassword) {
    if (storedName.toLower() != input.oldName.toLower()) {
        return AccountRefusal{QStringLiteral("原帐号输入错误!"), AccountBox::OldName};
    }
    if (storedPassword != input.oldPassword) {
        return AccountRefusal{QStringLiteral("原密码输入错误!"), AccountBox::OldPassword};
    }
    return std::nullopt;
}

} // namespace qadrex
