#include "tooloptions.h"

namespace qadrex {

ToolServerOptions::ToolServerOptions()
    : host(QStringLiteral("host"), QStringLiteral("Server address (default 127.0.0.1)."),
           QStringLiteral("address"), QStringLiteral("127.0.0.1")),
      port(QStringLiteral("port"), QStringLiteral("Server port (default: 211 socket, 8687 supertcp)."),
           QStringLiteral("port")),
      transport(QStringLiteral("transport"), QStringLiteral("socket or supertcp (default socket)."),
                QStringLiteral("name"), QStringLiteral("socket")),
      user(QStringLiteral("user"),
           QStringLiteral("Account to sign in with; the password comes from %1.")
               .arg(QLatin1String(kToolPasswordVariable)),
           QStringLiteral("name")) {}

QString ToolPassword() {
    return qEnvironmentVariable(kToolPasswordVariable);
}

} // namespace qadrex
