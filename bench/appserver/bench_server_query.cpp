// Server side of a 100,000-row vwjc2 query: run it through the SQL layer and encode the data
// packet and the answer frame, against a plain sqlite3 step loop over the same query.
#include "appserver/demo/demodatabase.h"
#include "appserver/net/sqlwork.h"
#include "protocol/contract.h"
#include "protocol/framecodec.h"
#include "protocol/messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

using namespace qadrex;

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 5;
const char* const kSql = "select * from vwjc2";

// Reads every column of every row as its storage class, as a server must to send it.
qint64 plainSqlite(const QString& path, int* rows) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    std::int64_t checksum = 0;
    *rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                checksum += std::int64_t(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_bytes(stmt, c);
                (void)sqlite3_column_text(stmt, c);
                break;
            case SQLITE_BLOB:
                checksum += sqlite3_column_bytes(stmt, c);
                (void)sqlite3_column_blob(stmt, c);
                break;
            default:
                break;
            }
        }
        ++*rows;
    }
    sqlite3_finalize(stmt);
    const qint64 ns = t.nsecsElapsed();
    sqlite3_close(db);
    if (checksum == 42)
        std::puts("");
    return ns;
}

qint64 serverSide(const QString& path, int level, int* rows, qsizetype* bytes, qint64* sqlNs = nullptr) {
    appserver::SqlWork work(path);
    QElapsedTimer t;
    t.start();
    const appserver::PacketResult r = work.openAll(QString::fromLatin1(kSql));
    if (sqlNs)
        *sqlNs = t.nsecsElapsed();
    protocol::ServiceAnswer answer;
    answer.values.push_back({protocol::names::kResult, protocol::Value::byteArray(r.packet)});
    protocol::Frame frame;
    frame.flags = protocol::FlagAnswer;
    frame.messageId = 1;
    frame.payload = protocol::encodeMessage(answer);
    const QByteArray wire = protocol::FrameCodec::encode(frame, level);
    const qint64 ns = t.nsecsElapsed();
    *rows = r.rows;
    *bytes = wire.size();
    return ns;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    demo::createDemoDatabase(path);
    demo::addBulkInRecords(path, kRows, QDate::currentDate());

    qint64 plain = std::numeric_limits<qint64>::max();
    qint64 server = std::numeric_limits<qint64>::max();
    qint64 compressed = std::numeric_limits<qint64>::max();
    int plainRows = 0;
    int serverRows = 0;
    qsizetype bytes = 0;
    qsizetype compressedBytes = 0;
    qint64 sqlLayer = std::numeric_limits<qint64>::max();
    for (int i = 0; i < kRuns; ++i) {
        plain = std::min(plain, plainSqlite(path, &plainRows));
        qint64 sqlNs = 0;
        server = std::min(server, serverSide(path, 0, &serverRows, &bytes, &sqlNs));
        sqlLayer = std::min(sqlLayer, sqlNs);
    }
    compressed = serverSide(path, 2, &serverRows, &compressedBytes);
    std::printf("rows=%d\n", serverRows);
    std::printf("plain_rows=%d\n", plainRows);
    std::printf("sqlite_step_ms=%.1f\n", double(plain) / 1e6);
    std::printf("sql_layer_and_packet_ms=%.1f\n", double(sqlLayer) / 1e6);
    std::printf("server_ms=%.1f\n", double(server) / 1e6);
    std::printf("answer_bytes=%lld\n", static_cast<long long>(bytes));
    std::printf("server_level2_ms=%.1f\n", double(compressed) / 1e6);
    std::printf("answer_level2_bytes=%lld\n", static_cast<long long>(compressedBytes));
    std::printf("ratio=%.2f\n", double(server) / double(plain));
    return serverRows == plainRows ? 0 : 1;
}
