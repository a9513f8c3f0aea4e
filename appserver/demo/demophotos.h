#pragma once

#include "democontainers.h"
#include "demorecords.h"

#include <QByteArray>
#include <QDate>
#include <QList>

namespace qadrex::demo {

class SqliteFile;

/** Kind of a demo photo: goods on arrival or a container at stuffing. */
enum class PhotoSubject { Goods, Container };

/** Draws a small photo-like JPEG (shapes only, no text, so no fonts are needed). */
QByteArray drawDemoPhoto(PhotoSubject subject, int variant);

/** Writes photo rows and their picture bytes for the records and containers that ask for them. */
void writePhotos(SqliteFile& db, const QDate& today, const QList<InRecord>& records,
                 const QList<Container>& containers);

} // namespace qadrex::demo
