// Where SQLite left alone would answer differently from SQL Server: names that are no column,
// date texts, long flat conditions and texts longer than their column.
#include "fixture.h"
#include "protocol/errors.h"
#include "tsqltestutil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace qadrex;
using namespace qadrex::tsql;
using namespace qadrex::tsql::test;

namespace {

class Exactness : public ::testing::Test {
protected:
    void SetUp() override {
        t.db().execute(fixtureSchema());
        t.db().execute(fixtureRows());
    }
    // The first column of every row, one line each.
    std::string value(const QString& sql) {
        QStringList lines;
        for (const QVariantList& row : t.query(sql).rows)
            lines.append(row.value(0).toString());
        return lines.join(u'\n').toStdString();
    }
    std::string error(const QString& sql) {
        try {
            t.db().execute(sql);
        } catch (const SqlError& e) {
            return e.message().toStdString();
        }
        return "<no error>";
    }
    // The text SQLite holds, read past the layer.
    std::string stored(const QString& sql) {
        sqlite3* raw = nullptr;
        EXPECT_EQ(sqlite3_open(t.path().toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        std::string out = "<no row>";
        if (sqlite3_prepare_v2(raw, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_type(stmt, 0) == SQLITE_NULL
                      ? "NULL"
                      : reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
        return out;
    }
    TempDatabase t;
};

struct ErrorCase {
    const char* sql;
    const char* message;
};

TEST_F(Exactness, NamesThatAreNoColumnAreErrorsNotTexts) {
    const ErrorCase cases[] = {
        {"select [件数] from vwjc2", "Invalid column name '件数'."},
        {"select jcbh from jc where [件数] = '件数'", "Invalid column name '件数'."},
        {"select \"quoted\" from jc", "Invalid column name 'quoted'."},
        {"update jc set bz2 = [备注] where jcid = 1", "Invalid column name '备注'."},
        {"insert into jc(jcbh) values([新编号])", "Invalid column name '新编号'."},
        {"select jc.[件数] from jc", "The multi-part identifier \"jc.件数\" could not be bound."},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(c.sql), c.message);
    }
    // Nothing was written by the refused update and insert.
    EXPECT_EQ(value(QStringLiteral("select bz2 from jc where jcid = 1")), "Fragile");
    EXPECT_EQ(value(QStringLiteral("select count(*) from jc")), "3");
    // Names that are columns still work bracketed or quoted.
    EXPECT_EQ(value(QStringLiteral("select [jcbh] from jc where \"jcid\" = 2")), "JC0002");
}

struct RowsCase {
    const char* sql;
    const char* expected;
};

// The fixture's jcrq: jcid 1 at 2024-03-05 10:20:30, jcid 2 NULL, jcid 3 at 2024-02-28 08:00:00.
TEST_F(Exactness, DateTextsCompareAsDates) {
    const RowsCase cases[] = {
        {"select jcid from jc where jcrq >= '2024/03/05'", "1"},
        {"select jcid from jc where jcrq < '20240305'", "3"},
        {"select jcid from jc where jcrq > '2024-3-5'", "1"},
        {"select jcid from jc where jcrq = '2024-02-28 08:00'", "3"},
        {"select jcid from jc where jcrq = '2024-02-28 08:00:00.000'", "3"},
        {"select jcid from jc where jcrq = '2024.3.5 10:20:30'", "1"},
        {"select jcid from jc where '2024/3/1' > jcrq", "3"},
        {"select jcid from jc where jcrq between '2024/2/28' and '2024/2/28 23:59:59'", "3"},
        {"select jcid from jc where jcrq not between '20240101' and '20240301'", "1"},
        {"select jcid from jc where jcrq in ('2024/03/05 10:20:30', '20240101')", "1"},
        {"select jcid from jc where yjrq = '2024-03-04'", "1"},
        {"select jcid from jc where jcrq <> '2024-3-5 10:20:30'", "3"},
        {"select jcid from jc where jcrq >= convert(varchar(10), dateadd(day, 1, yjrq), 111)", "1\n3"},
        {"declare @d varchar(10)\nset @d = '2024/3/1'\nselect jcid from jc where jcrq < @d", "3"},
        {"declare @d datetime\nset @d = '2024/3/5'\nselect jcid from jc where jcrq > @d", "1"},
        {"select jcid from vwjc2 where jcrq > '2024/3/1'", "1"},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.sql);
        try {
            EXPECT_EQ(value(c.sql), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    EXPECT_EQ(error(QStringLiteral("select jcid from jc where jcrq > 'soon'")),
              "Conversion failed when converting date and/or time from character string.");
}

TEST_F(Exactness, DateTextsAreStoredInTheDatetimeForm) {
    const RowsCase cases[] = {
        {"update jc set jcrq = '2024/3/9' where jcid = 2", "2024-03-09 00:00:00"},
        {"update jc set jcrq = '20240309 08:40' where jcid = 2", "2024-03-09 08:40:00"},
        {"update jc set jcrq = '2024-03-09 08:40:05.250' where jcid = 2", "2024-03-09 08:40:05.250"},
        {"declare @d varchar(20)\nset @d = '2024.3.9'\nupdate jc set jcrq = @d where jcid = 2",
         "2024-03-09 00:00:00"},
        {"update jc set jcrq = convert(varchar(8), yjrq, 112) where jcid = 2", "2024-03-06 00:00:00"},
        {"update jc set jcrq = null where jcid = 2", "<null>"},
        {"update jc set jcrq = '' where jcid = 2", "1900-01-01 00:00:00"},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.sql);
        t.db().execute(c.sql);
        EXPECT_EQ(stored(QStringLiteral("select ifnull(jcrq, '<null>') from jc where jcid = 2")), c.expected);
    }
    t.db().execute(QStringLiteral("insert into jc(jcbh, hdid, jcrq, yjrq) values('JC0004', 1, '2024/4/1', "
                                  "'20240402 9:05')\n"
                                  "insert into xh(xh, zxrq) select jcbh, '2024/4/3' from jc where jcid = 1"));
    EXPECT_EQ(stored(QStringLiteral("select jcrq || '|' || yjrq from jc where jcbh = 'JC0004'")),
              "2024-04-01 00:00:00|2024-04-02 09:05:00");
    EXPECT_EQ(stored(QStringLiteral("select zxrq from xh where xh = 'JC0001'")), "2024-04-03 00:00:00");
    EXPECT_EQ(error(QStringLiteral("update jc set jcrq = '2024-13-01' where jcid = 2")),
              "Conversion failed when converting date and/or time from character string.");
    EXPECT_EQ(stored(QStringLiteral("select jcrq from jc where jcid = 2")), "1900-01-01 00:00:00")
        << "the refused update left the row alone";
}

QString chain(const QString& first, const QString& joiner, const QString& term, int count) {
    QString text = first;
    for (int i = 1; i < count; ++i)
        text += joiner + term.arg(i);
    return text;
}

TEST_F(Exactness, LongFlatListsAreAccepted) {
    const RowsCase cases[] = {
        {"or", "3"},
        {"and", "2"},
        {"in", "3"},
    };
    const QString orList =
        chain(QStringLiteral("jcid = 0"), QStringLiteral(" or "), QStringLiteral("jcid = %1"), 5000);
    const QString andList =
        chain(QStringLiteral("jcid < 3"), QStringLiteral(" and "), QStringLiteral("jcid <> 1000%1"), 5000);
    const QString inList = chain(QStringLiteral("0"), QStringLiteral(", "), QStringLiteral("%1"), 5000);
    const QString sql[] = {
        QStringLiteral("select count(*) from jc where ") + orList,
        QStringLiteral("select count(*) from jc where ") + andList,
        QStringLiteral("select count(*) from jc where jcid in (") + inList + u')',
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].sql);
        try {
            EXPECT_EQ(value(sql[i]), cases[i].expected);
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
    }
    // Sums and concatenations of many terms keep their values.
    EXPECT_EQ(value(QStringLiteral("select js") + QStringLiteral(" + js").repeated(4999) +
                    QStringLiteral(" from jc where jcid = 1")),
              "50000");
    EXPECT_EQ(value(QStringLiteral("select len(jcbh") + QStringLiteral(" + 'ab'").repeated(3000) +
                    QStringLiteral(") from jc where jcid = 1")),
              "6006");
    EXPECT_EQ(value(QStringLiteral("select '<'") + QStringLiteral(" + jcbh").repeated(300) +
                    QStringLiteral(" + '>' from jc where jcid = 2"))
                  .size(),
              2u + 300 * 6);
}

TEST_F(Exactness, RealNestingIsStillBounded) {
    const QString nested[] = {
        QStringLiteral("select count(*) from jc where ") + QStringLiteral("(jcid = 1 or ").repeated(1500) +
            QStringLiteral("jcid = 2") + QString(1500, u')'),
        QStringLiteral("select 1") + QStringLiteral(" - (1").repeated(1500) + QString(1500, u')'),
    };
    for (const QString& sql : nested)
        EXPECT_EQ(error(sql).rfind("unsupported: ", 0), 0u) << error(sql);
}

TEST_F(Exactness, TextsLongerThanTheirColumnAreRefused) {
    t.db().execute(QStringLiteral("create table lim(id int identity(1,1), c char(2), v varchar(3), "
                                  "n nvarchar(2), t text, m varchar(max), num int)"));
    const char* truncated = "String or binary data would be truncated.";
    const ErrorCase cases[] = {
        {"insert into lim(c) values('abc')", truncated},
        {"insert into lim(v) values('abcd')", truncated},
        {"insert into lim(n) values(N'中文字')", truncated},
        {"insert into lim(v, n) values('ab', 'xyz')", truncated},
        {"insert into lim(v) values(12345)", truncated},
        {"insert into lim(v) select jcbh from jc where jcid = 1", truncated},
        {"insert into lim(c, v) values('ab', 'abc'), ('a', 'abcd')", truncated},
        {"update lim set v = v + 'x'", truncated},
        {"update lim set n = hd + 'x' from jc where jc.jcid = lim.id", truncated},
        {"declare @s varchar(10)\nset @s = 'abcd'\ninsert into lim(v) values(@s)", truncated},
    };
    t.db().execute(QStringLiteral("insert into lim(c, v, n) values('ab', 'abc', N'中文')"));
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(c.sql), c.message);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from lim")), "1");
    EXPECT_EQ(value(QStringLiteral("select c + v + n from lim")), "ababc中文");
    // What fits is kept whole; blanks past the length are dropped as SQL Server drops them.
    t.db().execute(
        QStringLiteral("insert into lim(c, v, n, t, m, num) values('a', 'ab   ', N'甲 ', '%1', '%1', "
                       "123456)")
            .arg(QString(9000, u'x')));
    EXPECT_EQ(stored(QStringLiteral("select v || '|' || n || '|' || length(t) || '|' || length(m) from lim "
                                    "where id = 2")),
              "ab |甲 |9000|9000");
    t.db().execute(QStringLiteral("update lim set v = 'xyz' where id = 2"));
    EXPECT_EQ(value(QStringLiteral("select v from lim where id = 2")), "xyz");
}

} // namespace
