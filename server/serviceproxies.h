#pragma once

#include "protocol/contract.h"
#include "protocol/value.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace qadrex {

class SuperTcpChannel;

/** Typed proxy of the KeService methods this client calls over the supertcp channel. */
class KeService {
public:
    explicit KeService(SuperTcpChannel& channel) : m_channel(channel) {}

    /** Runs a statement that returns rows; the data packet. */
    QByteArray OpenSql(const QString& DBName, const QString& sql, bool UseTransAction, int UseCompress);
    /** Runs a statement without rows; the server's count. */
    int ExecSQL(const QString& DBName, const QString& sql, bool UseTransaction);
    /** The server's version: a text or an array whose element 0 is the text. */
    protocol::Value GetAppver();
    /** The version policy text; the allowed versions come back in appver. */
    QString ClientVersionCompare(const QString& softlb, const QString& ver, QString& appver);
    void SetUserName(const QString& UserName);
    /** The stored picture's bytes, or a null variant when there is no such picture. */
    QVariant PicRead(int PicID);
    /** Keep-alive. */
    void UserDataRequest();
    /** Compression level of the server's answers: 0 off, 1..9 zlib levels. */
    void SetCompressed(int UseCompressed);
    /** Checks (Apply false) or makes an account change of the signed-in forwarder on the server. */
    protocol::ChangeAccountAnswer ChangeAccount(const QString& OldName, const QString& OldPassword,
                                                const QString& NewName, const QString& NewPassword,
                                                bool Apply);

private:
    protocol::ServiceAnswer call(const QString& method, std::vector<protocol::NamedValue> params = {});

    SuperTcpChannel& m_channel;
};

/** Typed proxy of the LnService methods this client calls. */
class LnService {
public:
    explicit LnService(SuperTcpChannel& channel) : m_channel(channel) {}

    /** Signs the client on; true when the server accepted it. */
    bool LoginApp(const protocol::UserInfo& UserInfo);
    /** Signs a session off; an empty id means the calling one. */
    void LogOutApp(const QString& SessionID);
    /** Signs the session in with an account; the forwarder's columns come back (never the password). */
    protocol::SignInAnswer SignIn(const QString& UserName, const QString& Password, int& wlhid, QString& dm,
                                  QString& mc, QString& ppu);

private:
    SuperTcpChannel& m_channel;
};

/** The version text of a GetAppver / getappver result: the text itself or element 0 of an array. */
QString VersionText(const protocol::Value& result);

} // namespace qadrex
