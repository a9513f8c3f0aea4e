#pragma once

#include <QString>

namespace qadrex::tsql {

/** The T-SQL literal of a text the server puts into its own statements: quoted, quotes doubled. */
inline QString TextLiteral(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

} // namespace qadrex::tsql
