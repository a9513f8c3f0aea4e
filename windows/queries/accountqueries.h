#pragma once

#include <QString>
#include <optional>

namespace qadrex {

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

/**
 * The refusal for the server's check of the old account (ChangeAccount answers 1: wrong name,
 * 2: wrong password); nothing for the other answers.
 */
std::optional<AccountRefusal> OldAccountRefusal(int serverAnswer);

/** Messages of the account change. */
inline const QString kAccountNameTaken = QStringLiteral("该帐号已被使用!");
inline const QString kAccountConfirm = QStringLiteral("真的要进行帐号密码更改吗?");
inline const QString kAccountChanged = QStringLiteral("帐号密码更改完毕!");

} // namespace qadrex
