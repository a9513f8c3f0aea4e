// Plan files without a server: the lines an export writes, the bytes on disk, and what a read
// accepts and refuses.

#include "printers.h"
#include "reports/planexchange.h"
#include "reports/planfile.h"
#include "sampleplans.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::FullPlan;
using testing::PlanColumnOf;

PrintPlan smallPlan() {
    PrintPlan plan;
    plan.identity = {"装箱单", "标准", 0};
    plan.columns = {PlanColumnOf(0, "xh", "箱号")};
    plan.header = PlanHeader();
    plan.header->title = "装箱单\r\n";
    plan.macros = {{7, 3, "宏一", "Range(\"A1\").Select"}};
    plan.expressions = {{"xh", "合计", "sum([js])", 2}};
    plan.fixedLines = {{"头", "", "", "抬头", "", 1}};
    return plan;
}

QByteArray gb18030(const QString& text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

TEST(PlanFileTest, LinesOfAnExportInTheirOrder) {
    const QStringList lines = PlanFile::Lines(smallPlan(), true);
    const QStringList expected{
        "装箱单^^标准",
        "declare @pp2id int",
        "insert into pp1(lb,mc,sx,field,width,alias,alias2,grouped,display,displayformat,sumfs,align,wraped,"
        "flhzed,flhzmc,font,merged,userfunc,userstr,wherestr,fieldlb,mergefs,mergefield,dynamiced) "
        "values('@@@@','####','0','箱号','自动','xh','',0,'箱号','','','自动',0,0,'','',0,'','','',0,0,'',0)",
        "insert into pp2(lb,mc,paper,ori,leftmargin,rightmargin,topmargin,bottommargin,orderstr_ywm,"
        "orderstr_zwm,xed,detaillist,detailwherestr,masterwherestr,font0,font1,font2,mastergroup,"
        "onlydetailed,masterdisplay,tt,dynamiced,usersql) "
        "values('@@@@','####',9,1,20,20,20,20,'','',0,0,'','','','','','',0,-1,'装箱单\r\n',0,'')",
        "select @pp2id=@@identity",
        "insert into pp2macro(pp2id,mc,macro) values(@pp2id,'宏一','Range(\"A1\").Select')",
        "insert into pp2hz(lb,mc,field,sm,value,x,dynamiced) "
        "values('@@@@','####','xh','合计','sum([js])',2,0)",
        "insert into pp2string(lb,mc,preaded,row,col,value,font,x,dynamiced) "
        "values('@@@@','####','头','','','抬头','',1,0)"};
    EXPECT_EQ(lines, expected);
    // an older database without preaded gets the shorter fixed-line insert
    EXPECT_EQ(PlanFile::Lines(smallPlan(), false).last(),
              "insert into pp2string(lb,mc,row,col,value,font,x,dynamiced) "
              "values('@@@@','####','','','抬头','',1,0)");
}

TEST(PlanFileTest, BytesAreGb18030WithCrLfAndReadBack) {
    PrintPlan plan = smallPlan();
    plan.header->title = "第一行\n第二行\r第三行\r\n"; // whatever breaks the window gave
    const QStringList lines = PlanFile::Lines(plan, true);
    const QByteArray bytes = PlanFile::Encode(lines);
    EXPECT_TRUE(bytes.startsWith(gb18030("装箱单^^标准\r\ndeclare @pp2id int\r\n")));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(bytes.contains(gb18030("'第一行\r\n第二行\r\n第三行\r\n'")));
    EXPECT_FALSE(bytes.contains("\n\n"));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));

    const std::optional<QString> text = PlanFile::Decode(bytes);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->startsWith("装箱单^^标准\r\n"));
}

TEST(PlanFileTest, DecodesUtf8OrGb18030AndNothingElse) {
    const QString text = "进仓托打印^^托盘'单\r\ndeclare @pp2id int\r\n";
    struct Case {
        const char* what;
        QByteArray bytes;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"GB18030", gb18030(text), text},
        {"UTF-8", text.toUtf8(), text},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + text.toUtf8(), text},
        {"plain ASCII", "a^^b\r\n", QStringLiteral("a^^b\r\n")},
        {"bytes of neither", QByteArray("a^^\xFF\xFE\x80 b\r\n"), std::nullopt},
        {"cut-off GB18030 character", gb18030(text) + "\xB0", std::nullopt},
        {"byte-order mark before bytes of neither", QByteArray("\xEF\xBB\xBF\xFF\xFF"), std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanFile::Decode(c.bytes), c.expected) << c.what;
}

TEST(PlanFileTest, ReadsItsOwnExportAndPlacesCategoryAndNameQuoted) {
    PrintPlan plan = FullPlan("货代出仓列表打印", "O'Neil方案");
    plan.macros = {{0, 0, "宏'1", "MsgBox \"@@@@ ####\"\r\nEnd Sub"}};
    plan.columns[0].display = "#### of @@@@";
    QString error;
    const std::optional<PlanFile::Contents> contents =
        PlanFile::Read(PlanFile::Encode(PlanFile::Lines(plan, true)), error);
    ASSERT_TRUE(contents) << error.toStdString();
    EXPECT_EQ(contents->category, "货代出仓列表打印");
    EXPECT_EQ(contents->planName, "O'Neil方案");
    // declare, three columns, header, select, one macro, two expressions, three fixed lines
    EXPECT_EQ(contents->statements.size(), 12);

    const QString batch = PlanFile::ImportBatch(*contents, "装'箱单", "新'名");
    EXPECT_TRUE(
        batch.startsWith("SET NOCOUNT ON\r\nSET XACT_ABORT ON\r\nbegin tran\r\ndeclare @pp2id int\r\n"));
    EXPECT_TRUE(batch.endsWith("commit tran\r\n"));
    EXPECT_TRUE(batch.contains("values('装''箱单','新''名','0','英文船名'"));
    EXPECT_TRUE(batch.contains("'新''名 of 装''箱单'")); // placeholders inside a plan's own values too
    EXPECT_TRUE(batch.contains("values(@pp2id,'宏''1','MsgBox \"装''箱单 新''名\"\r\nEnd Sub')"));
    EXPECT_TRUE(batch.contains("'出仓\r\n''汇总''\r\n'")); // the title keeps its lines
    EXPECT_FALSE(batch.contains("@@@@"));
    EXPECT_FALSE(batch.contains("####"));
}

// A valid file with one line replaced (or inserted when `insert`), as a text.
QString fileWith(int line, const QString& text, bool insert = false) {
    QStringList lines = PlanFile::Lines(smallPlan(), true);
    if (insert)
        lines.insert(line, text);
    else
        lines[line] = text;
    return lines.join("\r\n") + "\r\n";
}

TEST(PlanFileTest, RefusesWhatAnExportDoesNotWrite) {
    // line numbers of smallPlan's file: 0 title, 1 declare, 2 column, 3 header, 4 select, 5 macro,
    // 6 expression, 7 fixed line
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"no separator on line 1", fileWith(0, "装箱单 标准")},
        {"a delete", fileWith(8, "delete from pp1", true)},
        {"a statement after a value",
         fileWith(7, "insert into pp2hz(lb,mc,x) values('@@@@','####',1) drop table pp1")},
        {"a semicolon", fileWith(6, "insert into pp2hz(lb,mc,x) values('@@@@','####',1);")},
        {"a comment", fileWith(8, "-- note", true)},
        {"another table", fileWith(6, "insert into wlh(lb,mc) values('@@@@','####')")},
        {"an identity column", fileWith(6, "insert into pp2hz(lb,mc,pp2hzid) values('@@@@','####',1)")},
        {"parentpp2id", fileWith(3, "insert into pp2(lb,mc,parentpp2id) values('@@@@','####',5)")},
        {"a column twice", fileWith(6, "insert into pp2hz(lb,mc,x,x) values('@@@@','####',1,2)")},
        {"fewer values than columns", fileWith(6, "insert into pp2hz(lb,mc,x) values('@@@@','####')")},
        {"another category", fileWith(2, "insert into pp1(lb,mc,sx) values('装箱单','####','0')")},
        {"another plan", fileWith(6, "insert into pp2hz(lb,mc,x) values('@@@@','标准装箱单',1)")},
        {"no category", fileWith(6, "insert into pp2hz(mc,x) values('####',1)")},
        {"a macro of another plan", fileWith(5, "insert into pp2macro(pp2id,mc,macro) values(12,'m','x')")},
        {"the key elsewhere", fileWith(6, "insert into pp2hz(lb,mc,x) values('@@@@','####',@pp2id)")},
        {"an expression as value", fileWith(6, "insert into pp2hz(lb,mc,x) values('@@@@','####',1+1)")},
        {"a function as value", fileWith(6, "insert into pp2hz(lb,mc,sm) values('@@@@','####',char(65))")},
        {"a quote left open", fileWith(6, "insert into pp2hz(lb,mc,sm) values('@@@@','####','x)")},
        {"another variable", fileWith(1, "declare @x int")},
        {"a select of rows", fileWith(4, "select * from wlh")},
        {"no declare", fileWith(1, "insert into pp2hz(lb,mc,x) values('@@@@','####',1)")},
        {"no header", fileWith(3, "insert into pp2hz(lb,mc,x) values('@@@@','####',1)")},
        {"two headers", fileWith(2, "insert into pp2(lb,mc) values('@@@@','####')")},
        {"a macro before the key",
         fileWith(3, "insert into pp2macro(pp2id,mc,macro) values(@pp2id,'m','x')", true)},
        {"no column", fileWith(2, "insert into pp2hz(lb,mc,x) values('@@@@','####',1)")},
        {"only line 1", "装箱单^^标准\r\n"},
        {"empty", ""},
    };
    QString unchanged;
    ASSERT_TRUE(PlanFile::Parse(fileWith(6, PlanFile::Lines(smallPlan(), true)[6]), unchanged))
        << unchanged.toStdString();
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(PlanFile::Parse(c.text, error)) << c.what;
        EXPECT_TRUE(error.startsWith("该文件不是有效的打印方案文件,没有导入任何内容!\r")) << c.what;
    }
    QString error;
    EXPECT_FALSE(PlanFile::Parse(fileWith(8, "delete from pp1 where 1=1", true), error));
    EXPECT_EQ(error, "该文件不是有效的打印方案文件,没有导入任何内容!\r文件中有导出时不会写出的语句:\r"
                     "delete from pp1 where 1=1");
    EXPECT_FALSE(PlanFile::Read(QByteArray("\xFF\xFF\xFF"), error));
    EXPECT_EQ(
        error,
        "该文件不是有效的打印方案文件,没有导入任何内容!\r文件的文字既不是GB18030编码,也不是UTF-8编码。");
}

TEST(PlanFileTest, AcceptsWhatExportsOfOtherHandsLookLike) {
    // keywords in any case, blanks and line breaks between the parts, columns in another order
    const QString text = "装箱单^^标准\r\n"
                         "DECLARE @PP2ID INT\r\n"
                         "Insert Into PP1 ( mc , lb , sx ) Values ( '####' , '@@@@' , '0' )\r\n"
                         "insert into pp2(lb,mc,masterdisplay) values('@@@@','####',-1)\r\n"
                         "SELECT @pp2id = @@IDENTITY\r\n"
                         "insert into pp2macro(mc,macro,pp2id)\r\nvalues('m','a''b',@pp2id)\r\n"
                         "\r\n";
    QString error;
    const std::optional<PlanFile::Contents> contents = PlanFile::Parse(text, error);
    ASSERT_TRUE(contents) << error.toStdString();
    EXPECT_EQ(PlanFile::ImportBatch(*contents, "c", "n"),
              "SET NOCOUNT ON\r\nSET XACT_ABORT ON\r\nbegin tran\r\ndeclare @pp2id int\r\n"
              "insert into pp1(mc,lb,sx) values('n','c','0')\r\n"
              "insert into pp2(lb,mc,masterdisplay) values('c','n',-1)\r\n"
              "select @pp2id=@@identity\r\n"
              "insert into pp2macro(mc,macro,pp2id) values('m','a''b',@pp2id)\r\n"
              "commit tran\r\n");
}

TEST(PlanFileTest, TimeOfDaySuffix) {
    struct Case {
        QTime time;
        const char* suffix;
    };
    const Case cases[] = {{QTime(9, 5, 7, 4), "0905074"},
                          {QTime(23, 59, 59, 999), "235959999"},
                          {QTime(0, 0, 0, 120), "000000120"},
                          {QTime(12, 30, 0, 0), "1230000"}};
    for (const Case& c : cases)
        EXPECT_EQ(TimeOfDaySuffix(c.time), c.suffix) << c.suffix;
}

} // namespace
} // namespace qadrex
