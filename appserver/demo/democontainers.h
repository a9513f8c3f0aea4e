#pragma once

#include "demorecords.h"

#include <QDate>
#include <QList>
#include <QString>

namespace qadrex::demo {

class SqliteFile;

/** A created container and the photos it should get. */
struct Container {
    qint64 xhid = 0;
    QString key;
    int status = 0;
    int publishedPhotos = 0;
    int hiddenPhotos = 0;
};

/**
 * Writes the containers that carry the records' goods and one line per record loaded;
 * today's containers cover every status from 0 to 5.
 */
QList<Container> writeContainers(SqliteFile& db, const QDate& today, const QList<InRecord>& records);

} // namespace qadrex::demo
