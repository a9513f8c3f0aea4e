#include "dataset/dataseterror.h"
#include "packets.h"
#include "protocol/errors.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::testing;

namespace {

QString jcbh(ClientDataSet& ds) {
    return ds.fieldByName(QStringLiteral("jcbh")).asString();
}

TEST(Navigation, WalksTheRowsAndStopsAtBothEnds) {
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    EXPECT_TRUE(ds.isOpen());
    EXPECT_EQ(ds.state(), DataSetState::Browse);
    EXPECT_EQ(ds.recNo(), 1);
    EXPECT_TRUE(ds.bof());
    EXPECT_FALSE(ds.eof());
    QStringList seen;
    while (!ds.eof()) {
        seen.append(jcbh(ds));
        ds.next();
    }
    EXPECT_EQ(seen, (QStringList{"b-2", "A-1", "a-1", "C-3", "B-2"}));
    EXPECT_EQ(ds.recNo(), 5); // Eof stays on the last record
    EXPECT_FALSE(ds.bof());
    ds.prior();
    EXPECT_EQ(ds.recNo(), 4);
    EXPECT_FALSE(ds.eof());
    ds.first();
    EXPECT_TRUE(ds.bof());
    ds.prior();
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 1);
    ds.last();
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(jcbh(ds), QStringLiteral("B-2"));
    EXPECT_EQ(ds.recordCount(), 5);
}

TEST(Navigation, EmptyResultIsOpenAtEndOfData) {
    ClientDataSet ds;
    ds.loadPacket(makePacket(listFields(), {}));
    EXPECT_TRUE(ds.isOpen());
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.fieldByName(QStringLiteral("js")).isNull());
    ds.next();
    ds.last();
    ds.first();
    EXPECT_TRUE(ds.eof());
    EXPECT_TRUE(ds.bof());
}

TEST(Navigation, RecNoMovesOnlyWithinTheRecords) {
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    struct Case {
        int set;
        int expected;
    } const cases[] = {{3, 3}, {5, 5}, {0, 5}, {6, 5}, {-1, 5}, {1, 1}};
    for (const Case& c : cases) {
        ds.setRecNo(c.set);
        EXPECT_EQ(ds.recNo(), c.expected) << c.set;
    }
    ds.setRecNo(5);
    EXPECT_FALSE(ds.eof());
}

TEST(Navigation, HandlersRunAfterOpenAndScrollUntilDetached) {
    ClientDataSet ds;
    int opened = 0;
    QList<int> scrolled;
    ds.setAfterOpen([&](ClientDataSet& d) {
        ++opened;
        EXPECT_EQ(d.recNo(), 1);
    });
    ds.setAfterScroll([&](ClientDataSet& d) { scrolled.append(d.recNo()); });
    ds.loadPacket(listPacket());
    ds.next();
    ds.setRecNo(4);
    ds.last();
    ds.next(); // no move, no scroll
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(scrolled, (QList<int>{1, 2, 4, 5}));
    ds.setAfterOpen(nullptr);
    ds.setAfterScroll(nullptr);
    ds.loadPacket(listPacket());
    ds.next();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(scrolled.size(), 4);
}

TEST(Navigation, FailedLoadKeepsRowsFieldsAndPosition) {
    ClientDataSet ds;
    ds.setCommandText(QStringLiteral("select * from vwjc2"));
    ds.loadPacket(listPacket());
    ds.setRecNo(3);
    const QByteArray good = listPacket();
    const QByteArray other = makePacket({{QStringLiteral("x"), FieldType::Integer}}, {{1}});
    const QByteArray bad[] = {
        QByteArray("garbage"),
        good.left(good.size() - 3),   // truncated in the last row
        good + QByteArray("\x01", 1), // trailing bytes
        QByteArray(),
    };
    for (const QByteArray& packet : bad) {
        EXPECT_THROW(ds.loadPacket(packet), ProtocolError);
        EXPECT_THROW(ds.appendPacket(packet), ProtocolError);
        EXPECT_EQ(ds.recNo(), 3);
        EXPECT_EQ(ds.loadedRecordCount(), 5);
        EXPECT_EQ(ds.fieldCount(), 6);
        EXPECT_EQ(jcbh(ds), QStringLiteral("a-1"));
    }
    EXPECT_THROW(ds.appendPacket(other), ProtocolError); // fields differ
    EXPECT_EQ(ds.loadedRecordCount(), 5);
    EXPECT_EQ(columnTexts(ds, QStringLiteral("jcbh")), (QStringList{"b-2", "A-1", "a-1", "C-3", "B-2"}));
    EXPECT_EQ(ds.commandText(), QStringLiteral("select * from vwjc2"));

    ds.appendPacket(good);
    EXPECT_EQ(ds.loadedRecordCount(), 10);
    EXPECT_EQ(ds.recNo(), 3);
}

TEST(Paging, RowsArriveInPacketsAsTheyAreRead) {
    ClientDataSet ds;
    EXPECT_EQ(ds.packetRecords(), 100);
    int calls = 0;
    ds.open(std::make_unique<CountingSource>(250, &calls));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ds.loadedRecordCount(), 100);
    EXPECT_TRUE(ds.canFetchMore());
    ds.setRecNo(100);
    EXPECT_EQ(calls, 1);
    ds.next();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ds.recNo(), 101);
    EXPECT_EQ(ds.fieldByName(QStringLiteral("n")).asInteger(), 101);
    int n = 101;
    while (!ds.eof()) {
        ds.next();
        if (!ds.eof()) {
            EXPECT_EQ(ds.fieldByName(QStringLiteral("n")).asInteger(), ++n);
        }
    }
    EXPECT_EQ(n, 250);
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(ds.canFetchMore());
    EXPECT_EQ(ds.recordCount(), 250);
    EXPECT_EQ(calls, 3);
}

TEST(Paging, RecordCountLastAndIndexesFetchTheRest) {
    struct Case {
        const char* what;
        std::function<void(ClientDataSet&)> act;
    };
    const Case cases[] = {
        {"recordCount", [](ClientDataSet& d) { EXPECT_EQ(d.recordCount(), 250); }},
        {"last", [](ClientDataSet& d) { d.last(); }},
        {"fetchAll", [](ClientDataSet& d) { d.fetchAll(); }},
        {"index", [](ClientDataSet& d) { d.setIndexFieldNames(QStringLiteral("n")); }},
        {"sum", [](ClientDataSet& d) { EXPECT_EQ(d.sum(QStringLiteral("n")).toInt(), 250 * 251 / 2); }},
    };
    for (const Case& c : cases) {
        ClientDataSet ds;
        int calls = 0;
        ds.open(std::make_unique<CountingSource>(250, &calls));
        c.act(ds);
        EXPECT_EQ(calls, 3) << c.what;
        EXPECT_EQ(ds.loadedRecordCount(), 250) << c.what;
    }
    ClientDataSet all;
    all.setPacketRecords(-1);
    int calls = 0;
    all.open(std::make_unique<CountingSource>(250, &calls));
    EXPECT_EQ(all.loadedRecordCount(), 250);
    EXPECT_FALSE(all.canFetchMore());
    EXPECT_EQ(calls, 1);
}

TEST(Paging, FailedFetchKeepsTheRowsReadAndStopsAsking) {
    class Failing : public RecordSource {
    public:
        QByteArray fetchPacket(int maxRows) override {
            if (m_calls++ == 0) {
                QList<QVariantList> rows;
                for (int i = 0; i < maxRows; ++i)
                    rows.append(QVariantList{i});
                return makePacket({{QStringLiteral("n"), FieldType::Integer}}, rows, true);
            }
            return QByteArray("QDP1 broken");
        }
        int m_calls = 0;
    };
    ClientDataSet ds;
    ds.setPacketRecords(10);
    ds.open(std::make_unique<Failing>());
    ds.setRecNo(10);
    EXPECT_THROW(ds.next(), ProtocolError);
    EXPECT_EQ(ds.loadedRecordCount(), 10);
    EXPECT_EQ(ds.recNo(), 10);
    EXPECT_FALSE(ds.canFetchMore());
    ds.next();
    EXPECT_TRUE(ds.eof());

    // A source that fails on the first packet leaves the dataset as it was.
    ClientDataSet kept;
    kept.loadPacket(listPacket());
    kept.setRecNo(2);
    class Broken : public RecordSource {
        QByteArray fetchPacket(int) override { throw TransportError(QStringLiteral("lost")); }
    };
    EXPECT_THROW(kept.open(std::make_unique<Broken>()), TransportError);
    EXPECT_EQ(kept.recNo(), 2);
    EXPECT_EQ(kept.loadedRecordCount(), 5);
}

TEST(Navigation, CloseEmptiesAndClosedDatasetRefusesMoves) {
    ClientDataSet ds;
    EXPECT_FALSE(ds.isOpen());
    EXPECT_THROW(ds.first(), DataSetError);
    ds.loadPacket(listPacket());
    ds.close();
    EXPECT_FALSE(ds.active());
    EXPECT_EQ(ds.state(), DataSetState::Inactive);
    EXPECT_EQ(ds.fieldCount(), 0);
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_TRUE(ds.eof());
    EXPECT_THROW(ds.next(), DataSetError);
    EXPECT_THROW(ds.fieldByName(QStringLiteral("js")), DataSetError);
}

TEST(Navigation, PacketWithoutFieldsButWithRowsIsRefused) {
    // Header with no fields, no flags, and a huge row count.
    QByteArray packet("QDP1\x00\x00\x00\xff\xff\xff\x7f", 11);
    ClientDataSet ds;
    EXPECT_THROW(ds.loadPacket(packet), ProtocolError);
    EXPECT_FALSE(ds.isOpen());
}

} // namespace

namespace {

TEST(Locate, FindsTheFirstMatchInIndexOrder) {
    struct Case {
        const char* fields;
        QVariantList values;
        bool caseInsensitive;
        bool partial;
        int recNo; // 0: not found, position stays
    };
    const Case cases[] = {
        {"jcbh", {QStringLiteral("a-1")}, false, false, 3},
        {"JCBH", {QStringLiteral("a-1")}, true, false, 2},
        {"jcbh", {QStringLiteral("c")}, true, true, 4},
        {"jcbh", {QStringLiteral("c")}, false, true, 0},
        {"js;jcqr", {5, false}, false, false, 4},
        {"js", {QStringLiteral("10")}, false, false, 2},
        {"js", {QVariant()}, false, false, 3},
        {"jcrq", {dt("2024-03-01 12:00:00")}, false, false, 5},
        {"mz", {7}, false, false, 3},
        {"js", {99}, false, false, 0},
    };
    for (const Case& c : cases) {
        ClientDataSet ds;
        ds.loadPacket(listPacket());
        ds.setRecNo(1);
        const bool found = ds.locate(QString::fromLatin1(c.fields), c.values, c.caseInsensitive, c.partial);
        EXPECT_EQ(found, c.recNo > 0) << c.fields;
        EXPECT_EQ(ds.recNo(), c.recNo > 0 ? c.recNo : 1) << c.fields;
    }
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    ds.setIndexFieldNames(QStringLiteral("jcbh"));
    EXPECT_TRUE(ds.locate(QStringLiteral("jcbh"), {QStringLiteral("b-2")}, true));
    EXPECT_EQ(ds.fieldByName(QStringLiteral("jcbh")).asString(), QStringLiteral("B-2")); // B-2 < b-2 by code
    EXPECT_THROW(ds.locate(QStringLiteral("js"), {QStringLiteral("x")}), ConversionError);
    EXPECT_THROW(ds.locate(QStringLiteral("js;jcbh"), {1}), DataSetError);
}

TEST(Navigation, DisabledControlsHearOfTheMoveOnceAtTheEnd) {
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    QList<int> rows;
    int scrolls = 0;
    QObject::connect(&ds, &ClientDataSet::currentChanged, [&](int row) { rows.append(row); });
    ds.setAfterScroll([&](ClientDataSet&) { ++scrolls; });
    ds.disableControls();
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
    }
    ds.enableControls();
    EXPECT_TRUE(rows.isEmpty());
    ds.enableControls();
    EXPECT_EQ(rows, (QList<int>{4}));
    EXPECT_EQ(scrolls, 5); // handlers still run
}

TEST(Navigation, EmptyDataSetKeepsTheFields) {
    ClientDataSet ds;
    int calls = 0;
    ds.open(std::make_unique<CountingSource>(250, &calls));
    ds.emptyDataSet();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_TRUE(ds.eof());
    EXPECT_EQ(ds.fieldCount(), 1);
    EXPECT_FALSE(ds.canFetchMore());
    EXPECT_EQ(ds.recordCount(), 0);
    EXPECT_EQ(calls, 1);
}

} // namespace

namespace {

TEST(Navigation, SavedFuzzPacketsRaiseOrLoad) {
    const QDir corpus(qEnvironmentVariable("QADREX_SOURCE_DIR") +
                      QStringLiteral("/tests/fuzz/corpus/packet"));
    const QStringList files = corpus.entryList(QDir::Files);
    if (files.isEmpty())
        GTEST_SKIP() << "no packet corpus";
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray packet = file.readAll();
        ClientDataSet ds;
        ds.loadPacket(listPacket());
        try {
            ds.appendPacket(packet);
        } catch (const ProtocolError&) {
            EXPECT_EQ(ds.loadedRecordCount(), 5) << qPrintable(name);
        }
        try {
            ds.loadPacket(packet);
            ds.last();
            for (int i = 0; i < ds.fieldCount(); ++i)
                ds.fields(i).displayText();
        } catch (const ProtocolError&) {
        }
    }
}

TEST(Navigation, DamagedPacketsRaiseOrLoadButNeverCrash) {
    QList<QVariantList> rows;
    for (int i = 0; i < 40; ++i)
        rows.append({QStringLiteral("JC%1").arg(i), i, i * 0.5, dt("2024-03-01 08:00:00"), i % 2 == 0,
                     QStringLiteral("纸箱")});
    const QByteArray good = makePacket(listFields(), rows);
    ClientDataSet ds;
    ds.loadPacket(listPacket());
    int loaded = 0;
    int refused = 0;
    const auto attempt = [&](const QByteArray& packet) {
        try {
            ds.loadPacket(packet);
            ++loaded;
            EXPECT_LE(ds.loadedRecordCount(), 40);
        } catch (const ProtocolError&) {
            ++refused;
        }
    };
    for (qsizetype n = 0; n < good.size(); ++n)
        attempt(good.left(n));
    for (qsizetype at = 0; at < good.size(); ++at) {
        for (const char value : {'\x00', '\x7f', '\xff'}) {
            QByteArray damaged = good;
            damaged[at] = value;
            attempt(damaged);
        }
    }
    EXPECT_EQ(loaded + refused, int(good.size() + 3 * good.size()));
    EXPECT_GT(refused, int(good.size()));
}

} // namespace
