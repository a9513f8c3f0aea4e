#pragma once

#include <QDate>
#include <QList>
#include <QString>

namespace qadrex::demo {

struct DemoAccount {
    QString user;
    QString password;
    QString forwarderName;
};

/** Creates the demo warehouse database in a new file at path, dated around today; throws SqlError on failure.
 */
void createDemoDatabase(const QString& path, const QDate& today = QDate::currentDate());

/** The accounts the demo database holds, for the server's start-up banner and the README. */
QList<DemoAccount> demoAccounts();

/** Adds count in-stock warehouse-in records of the first forwarder in one transaction (for benchmarks). */
void addBulkInRecords(const QString& path, int count, const QDate& today);

} // namespace qadrex::demo
