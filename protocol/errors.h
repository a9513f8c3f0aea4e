#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace qadrex {

/** Base of every error the program raises on purpose; carries a message and our class name. */
class Error : public std::exception {
public:
    explicit Error(QString message);
    /** Name shown to the user in error reports, e.g. "ETransportError". */
    virtual QString className() const = 0;
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/** The connection to the peer failed or was lost (socket level). */
class TransportError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ETransportError"); }
};

/** The peer sent bytes that do not follow the protocol; the connection cannot go on. */
class ProtocolError : public TransportError {
public:
    using TransportError::TransportError;
    QString className() const override { return QStringLiteral("EProtocolError"); }
};

/** The server answered a call with an exception; remoteClass is the server's error class. */
class RemoteError : public Error {
public:
    RemoteError(QString remoteClass, QString message);
    QString className() const override { return QStringLiteral("ERemoteError"); }
    const QString& remoteClass() const { return m_remoteClass; }

private:
    QString m_remoteClass;
};

/** The database refused a statement; the message is the SQL engine's own text. */
class SqlError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("ESqlError"); }
};

/** A value could not be converted to the type asked for (a port typed as text, a field read as a number). */
class ConversionError : public Error {
public:
    using Error::Error;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

} // namespace qadrex
