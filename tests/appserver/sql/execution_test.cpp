#include "protocol/errors.h"
#include "tsqltestutil.h"

#include <gtest/gtest.h>

using namespace qadrex;
using namespace qadrex::tsql;
using namespace qadrex::tsql::test;
using protocol::FieldType;

namespace {

class Execution : public ::testing::Test {
protected:
    void SetUp() override {
        t.db().execute(QStringLiteral("create table wlh(wlhid int not null identity(1,1), dm varchar(20), mc "
                                      "nvarchar(50), ppu varchar(20), "
                                      "ppp varchar(20), je money, bl bit, rq datetime, sl float, bz text)\n"
                                      "insert into wlh(dm,mc,ppu,ppp,je,bl,rq,sl,bz) "
                                      "values('A01','甲货代','Alice','pw',12.5,1,'2024-03-05 "
                                      "10:20:30',1.5,'note')\n"
                                      "insert into wlh(dm,mc,ppu,ppp,je,bl,rq,sl,bz) "
                                      "values('B02','乙货代','bob','pw2',0,0,'2024-03-06',2,null)"));
    }
    TempDatabase t;
};

TEST_F(Execution, SelectStarKeepsDeclaredTypes) {
    const Result r = t.query(QStringLiteral("select * from wlh order by wlhid"));
    ASSERT_EQ(r.fields.size(), 10);
    EXPECT_EQ(r.fields[0].type, FieldType::Integer);
    EXPECT_EQ(r.fields[1].type, FieldType::String);
    EXPECT_EQ(r.fields[1].size, 20);
    EXPECT_EQ(r.fields[5].type, FieldType::Currency);
    EXPECT_EQ(r.fields[6].type, FieldType::Boolean);
    EXPECT_EQ(r.fields[7].type, FieldType::DateTime);
    EXPECT_EQ(r.fields[8].type, FieldType::Float);
    EXPECT_EQ(r.fields[9].type, FieldType::Memo);
    ASSERT_EQ(r.rows.size(), 2);
    EXPECT_EQ(r.rows[0][0].toLongLong(), 1);
    EXPECT_EQ(r.rows[0][2].toString(), QStringLiteral("甲货代"));
    EXPECT_EQ(r.rows[0][6].toBool(), true);
    // 2024-03-05 10:20:30 as days since 1899-12-30
    EXPECT_NEAR(r.rows[0][7].toDouble(), 45356 + (10 * 3600 + 20 * 60 + 30) / 86400.0, 1e-9);
    EXPECT_NEAR(r.rows[1][7].toDouble(), 45357, 1e-9);
    EXPECT_TRUE(r.rows[1][9].isNull());
}

TEST_F(Execution, IdentityAfterInsertWithNoCount) {
    const QVariant id = t.scalar(
        QStringLiteral("SET NOCOUNT ON\rinsert into wlh(dm,mc) values('C03','丙')\rselect @@IDENTITY"));
    EXPECT_EQ(id.toLongLong(), 3);
}

} // namespace
