#pragma once

#include <QString>
#include <optional>

namespace qadrex {

/** The table that holds the forwarders' sign-in accounts (columns wlhid, ppu, ppp). */
inline const QString kDefaultAccountTable = QStringLiteral("wlh");

/** Returns the account table named by a setting, or the default when the setting is empty or not a plain
 * name. */
QString AccountTable(const QString& setting);

/** Reads the account record of a forwarder. */
QString AccountLookupQuery(const QString& table, int forwarderId);

/** Finds another account that already uses newName. */
QString AccountNameTakenQuery(const QString& table, const QString& oldName, const QString& newName);

/** Writes a forwarder's new account name and password. */
QString AccountUpdateStatement(const QString& table, const QString& newName, const QString& newPassword,
                               int forwarderId);

/** What the user typed into the account group. */
struct AccountChangeInput {
    QString oldName;
    QString oldPassword;
    QString newName;
    QString newPassword;
    QString repeatedPassword;
};

/** The boxes of the account group, in tab order. */
enum class AccountBox { OldName, OldPassword, NewName, NewPassword, RepeatedPassword };

/** Why an account change stops: the message shown and the box that gets the focus. */
struct AccountRefusal {
    QString message;
    AccountBox focus;

    friend bool operator==(const AccountRefusal&, const AccountRefusal&) = default;
};

/** Checks the typed boxes before anything is read from the server. */
std::optional<AccountRefusal> CheckAccountInput(const AccountChangeInput& input);

/** Checks the old name (any letter case) and password (exact) against the stored account. */
std::optional<AccountRefusal> CheckAccountRecord(const AccountChangeInput& input, const QString& storedName,
                                                 const QString& storedPassword);

/** Messages of the account change. */
inline const QString kAccountNameTaken = QStringLiteral("该帐号已被使用!");
inline const QString kAccountConfirm = QStringLiteral("真的要进行帐号密码更改吗?");
inline const QString kAccountChanged = QStringLiteral("帐号密码更改完毕!");

} // namespace qadrex
