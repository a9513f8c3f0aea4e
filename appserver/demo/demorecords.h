#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace qadrex::demo {

class SqliteFile;

/** Where a warehouse-in record stands. */
enum class InState { PreAllocated, InStock, PartlyOut, AllOut };

/** One warehouse-in record to create; days count from the day of creation (0 today, -1 yesterday). */
struct InRecordPlan {
    int forwarderId;
    int expectedDay;
    QTime expectedTime;
    std::optional<int> inDay; // no value: the goods have not arrived
    QTime inTime;
    InState state;
    QString box;             // container key that carries (or will carry) the goods; empty: none
    int publishedPhotos = 0; // photos of the goods shown to the forwarder
    int hiddenPhotos = 0;    // photos not published
    bool lostPhoto = false;  // one published photo whose picture bytes are gone
};

/** What the containers need of a created record. */
struct InRecord {
    qint64 jcid = 0;
    InRecordPlan plan;
    QString zyh;
    QString mt;
    QString wybh;
    QDateTime arrived;
    int shippedPieces = 0; // pieces already gone out (or, for a planned load, pieces to load)
    double shippedKg = 0;
    double shippedM3 = 0;
    int shippedPallets = 0;
};

/** The records of the demo database: today's hand-made set and some weeks of history. */
QList<InRecordPlan> demoInRecordPlans();

/** Writes the records with their pallets; returns them in plan order with their new ids. */
QList<InRecord> writeInRecords(SqliteFile& db, const QDate& today, const QList<InRecordPlan>& plans);

/** Writes count in-stock records of forwarder 1 received over the year before today. */
void writeBulkInRecords(SqliteFile& db, const QDate& today, int count);

} // namespace qadrex::demo
