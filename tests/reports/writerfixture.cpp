#include "writerfixture.h"

#include "core/session.h"
#include "dataset/clientdataset.h"
#include "reports/planstore.h"
#include "server/dataaccess.h"
#include "server/rdm.h"

namespace qadrex::testing {

namespace {

PlanColumn column(const QString& key, const QString& display, const QString& width = QStringLiteral("自动")) {
    PlanColumn c;
    c.field = display;
    c.alias = key;
    c.display = display;
    c.width = width;
    c.align = QStringLiteral("自动");
    return c;
}

PrintPlan plan(const QString& name, int kind, const QList<PlanColumn>& columns) {
    PrintPlan p;
    p.identity = {kTestCategory, name, kind};
    p.header = PlanHeader();
    p.header->orderKeys = QStringLiteral("id");
    p.columns = columns;
    for (int i = 0; i < p.columns.size(); ++i)
        p.columns[i].position = i;
    return p;
}

} // namespace

void EnsureTestPlans() {
    if (!QueryRows(QStringLiteral("select 1 from pp4 where lb='") + kTestCategory + u'\'').isEmpty())
        return;
    Execute(QStringLiteral("create table wtest(id int, grp varchar(10), name varchar(20), qty int, "
                           "wt decimal(10,2), note varchar(50))"));
    const char* rows[] = {
        "1,'A','甲',10,1.5,'x'+char(9)+'y'",
        "2,'A','乙',20,2.5,'line1'+char(13)+char(10)+'line2'",
        "3,'A','丙',30,3.5,'he said \"hi\"'",
        "4,'B','丁',40,4.5,'  pad  '",
        "5,'B','戊',50,5.5,''",
    };
    for (const char* row : rows)
        Execute(QStringLiteral("insert into wtest(id,grp,name,qty,wt,note) values(") +
                QString::fromUtf8(row) + u')');
    Execute(QStringLiteral("insert into pp4(lb,db1,db2,masterfield,detailfield,dynamiced) values('") +
            kTestCategory + QStringLiteral("','wtest','','id','id',0)"));

    ClientDataSet& work = rdm()->dt1;
    ClientDataSet& planRows = rdm()->dt2;
    PlanStore store(work, planRows, 0);
    // 边界表: H head lines from the caller, S = 1, C = 6, T = 1, K = 1, E = 1
    PlanColumn name = column(QStringLiteral("name"), QStringLiteral("名称"), QStringLiteral("12"));
    PlanColumn grp = column(QStringLiteral("grp"), QStringLiteral("组"), QString());
    grp.align = QStringLiteral("居中");
    grp.merged = true;
    grp.subtotal = true;
    grp.subtotalCaption = QStringLiteral("件数:");
    PlanColumn qty = column(QStringLiteral("qty"), QStringLiteral("数量"));
    qty.totalFunction = QStringLiteral("求和");
    qty.displayFormat = QStringLiteral("0");
    PlanColumn wt = column(QStringLiteral("wt"), QStringLiteral("重量"), QStringLiteral("9"));
    wt.totalFunction = QStringLiteral("平均值");
    wt.displayFormat = QStringLiteral("0.00");
    wt.font = QStringLiteral("Arial;10;$00008000;斜体");
    PlanColumn diff = column(QStringLiteral("efd1"), QStringLiteral("差"), QStringLiteral("8"));
    diff.kind = 6;
    diff.field = QStringLiteral("单元格公式字段1");
    diff.expression = QStringLiteral("=[qty]-[wt]");
    PlanColumn note = column(QStringLiteral("note"), QStringLiteral("备注"), QStringLiteral("10"));
    note.wrap = true;
    PrintPlan edge = plan(kEdgePlan, 0, {name, grp, qty, wt, diff, note});
    edge.header->title = QStringLiteral("第一行\r\n第二行\r\n");
    edge.header->rowNumbers = true;
    edge.header->paper = 8;
    edge.header->orientation = 2;
    edge.header->leftMargin = 10;
    edge.header->rightMargin = 15;
    edge.header->topMargin = 20;
    edge.header->bottomMargin = 25;
    edge.header->captionFont = QStringLiteral("黑体;14;clRed;粗体下划线");
    edge.fixedLines = {{QString(), QStringLiteral("[rows]+4"), QStringLiteral("2"), QStringLiteral("签字:"),
                        QStringLiteral("宋体,12,255,[粗体]"), 1},
                       {QStringLiteral("尾"), QString(), QString(), QStringLiteral("尾行一"),
                        QStringLiteral("宋体,9,0,[斜体]"), 2},
                       {QStringLiteral("尾"), QString(), QString(), QStringLiteral("尾行二"),
                        QStringLiteral("宋体,9,0,[下划线]"), 3}};
    edge.expressions = {{QStringLiteral("grp"), QStringLiteral("数量:"),
                         QStringLiteral("sumif([grp]:[grp,rows],\"?\",[qty]:[qty,rows])"), 1}};
    const int edgeId = store.savePlan(edge, 0);

    // three attachment tables: two columns from column C, one with a total from column A, one empty
    PlanStore attachments(work, planRows, 2);
    PrintPlan first = plan(QStringLiteral("附表一"), 2,
                           {column(QStringLiteral("grp"), QStringLiteral("组"), QStringLiteral("6")),
                            column(QStringLiteral("qty"), QStringLiteral("数量"), QStringLiteral("6"))});
    first.header->parentPlanId = edgeId;
    PlanColumn summed = column(QStringLiteral("qty"), QStringLiteral("数量"), QStringLiteral("6"));
    summed.totalFunction = QStringLiteral("求和");
    PrintPlan second =
        plan(QStringLiteral("附表二"), 2, {column(QStringLiteral("name"), QStringLiteral("名称")), summed});
    second.header->parentPlanId = edgeId;
    PrintPlan empty =
        plan(QStringLiteral("附表空"), 2, {column(QStringLiteral("name"), QStringLiteral("名称"))});
    empty.header->parentPlanId = edgeId;
    empty.header->masterCondition = QStringLiteral("1>2");
    int order = 0;
    for (const auto& [table, startColumn] :
         {std::pair{&first, 3}, std::pair{&empty, 1}, std::pair{&second, 0}}) {
        attachments.savePlan(*table, 0);
        PlanAttachment a;
        a.planId = edgeId;
        a.name = table->identity.name;
        a.order = ++order;
        a.masterTable = QStringLiteral("wtest");
        a.startColumn = startColumn;
        a.masterField1 = QStringLiteral("id");
        a.detailField1 = QStringLiteral("id");
        store.addAttachment(a);
    }

    // 无标题: no title, a fixed cell in row 3
    PrintPlan plain = plan(kPlainPlan, 0,
                           {column(QStringLiteral("name"), QStringLiteral("名称")),
                            column(QStringLiteral("qty"), QStringLiteral("数量"))});
    plain.header->rowNumbers = true;
    plain.fixedLines = {
        {QString(), QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("第三行"), QString(), 1}};
    store.savePlan(plain, 0);

    PlanColumn spread = column(QStringLiteral("efd1"), QStringLiteral("离散"));
    spread.kind = 6;
    spread.expression = QStringLiteral("=STDEV([qty],[wt])");
    store.savePlan(plan(kUncomputedPlan, 0,
                        {column(QStringLiteral("qty"), QStringLiteral("数量")),
                         column(QStringLiteral("wt"), QStringLiteral("重量")), spread}),
                   0);
}

void WriterTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    ConnectClient(GetParam().superTcp, GetParam().kind);
    EnsureTestPlans();
    Session.UserName = QStringLiteral("上海远航国际货运代理有限公司");
    Session.TitlePrefix.clear();
    SetReportFolder(m_dir.filePath(QStringLiteral("shown")));
    m_previousOpener = SetReportOpener([this](const QString& path) {
        m_opened << path;
        return true;
    });
}

void WriterTest::TearDown() {
    SetReportOpener(m_previousOpener);
    SetReportFolder(QString());
    DisconnectClient();
}

PrintRequest WriterTest::request(const QString& category, const QString& plan, const QString& masterFilter) {
    PrintRequest r;
    r.category = category;
    r.planName = plan;
    r.masterFilter = masterFilter;
    r.workSet = &rdm()->dt1;
    r.planSet = &rdm()->dt2;
    r.saveFile = m_dir.filePath(QStringLiteral("report%1.xlsx").arg(++m_files));
    r.printedAt = QDateTime(QDate(2008, 3, 5), QTime(14, 7));
    return r;
}

QList<SheetReadBack> WriterTest::print(const PrintRequest& request, PrintOutcome* outcome) {
    PrintOutcome local;
    PrintOutcome& out = outcome ? *outcome : local;
    const bool built = PrintReport(request, &out);
    EXPECT_TRUE(built) << out.reason.toStdString() << " | " << messages().join(u'|').toStdString();
    if (!built)
        return {};
    return ReadWorkbook(out.file);
}

QStringList WriterTest::messages() const {
    QStringList out;
    for (const DialogCall& call : m_dialogs.calls())
        out << call.text;
    return out;
}

::testing::internal::ParamGenerator<LinkSetup> WriterLinks() {
    return ::testing::Values(LinkSetup{false, QStringLiteral("sql")}, LinkSetup{true, QStringLiteral("sql")});
}

} // namespace qadrex::testing
