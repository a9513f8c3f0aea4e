// The print menus of the main window end to end over both transports: what each plan item writes,
// read back with openpyxl, and the packing list with and without document numbers and templates.

#include "../server/serverfixture.h"
#include "../workbook/sheetreadback.h"
#include "app/signin/signin.h"
#include "core/scripteddialogs.h"
#include "core/session.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "designerscript.h"
#include "printers.h"
#include "reports/reportprint.h"
#include "server/dataaccess.h"
#include "server/lookups.h"
#include "server/rdm.h"
#include "windows/designer/columneditor.h"
#include "windows/designer/columnlist.h"
#include "windows/designer/columnlistmodel.h"
#include "windows/main/insearchtabs.h"
#include "windows/main/intab.h"
#include "windows/main/listparts.h"
#include "windows/main/mainwindow.h"
#include "windows/main/outtab.h"
#include "windows/print/packinglist.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using testing::AppServer;
using testing::SheetReadBack;

class PrintMenuTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { s_server = new AppServer(QStringLiteral("sql")); }
    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(m_tmp.isValid());
        qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
        Session = SessionRecord();
        SysParams.clear();
        ApplyStartupValues();
        Session.IniFileName = m_tmp.filePath(QStringLiteral("qadrex.ini"));
        testing::prepareSession(*s_server, GetParam());
        Session.DatabaseName = QStringLiteral("qadrex");
        Session.FileVersion = QStringLiteral("1.0.0.1");
        ASSERT_TRUE(SignIn(QStringLiteral("yuanhang"), QStringLiteral("Yh2024demo")));
        SetReportFolder(m_tmp.filePath(QStringLiteral("reports")));
        m_previousOpener = SetReportOpener([this](const QString& path) {
            m_opened << path;
            return true;
        });
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        m_dialogs.clearCalls();
    }

    void TearDown() override {
        m_window.reset();
        SetReportOpener(m_previousOpener);
        SetReportFolder(QString());
        if (rdm()) {
            EndSession();
            FreeRdm();
        }
        qunsetenv("TMPDIR");
    }

    // The menu item of a plan (or of the 装箱单 sub-menu), after the menu was rebuilt.
    static QAction* planItem(QToolButton* button, const QString& plan, bool packing = false) {
        QMenu* menu = button->menu();
        Q_EMIT menu->aboutToShow();
        if (packing)
            menu = menu->actions().last()->menu();
        for (QAction* item : menu->actions())
            if (!item->isSeparator() && !item->menu() && PlanNameOf(item) == plan)
                return item;
        ADD_FAILURE() << "no item " << plan.toStdString();
        return nullptr;
    }

    // The report the last print opened.
    SheetReadBack lastReport() {
        EXPECT_FALSE(m_opened.isEmpty()) << messages().join(u'|').toStdString();
        if (m_opened.isEmpty())
            return {};
        const QList<SheetReadBack> book = testing::ReadWorkbook(m_opened.last());
        return book.isEmpty() ? SheetReadBack() : book[0];
    }

    // Column values from a row down to the row before "合计".
    static QStringList columnDown(const SheetReadBack& s, const QString& letter, int first) {
        QStringList values;
        for (int row = first;
             s.text(QStringLiteral("A%1").arg(row)) != QStringLiteral("合计") && row < first + 5000; ++row)
            values << s.text(letter + QString::number(row));
        return values;
    }

    static QStringList fieldValues(ClientDataSet& d, const char* field) {
        QStringList values;
        const int f = d.fieldIndex(QString::fromLatin1(field));
        for (int row = 0; row < d.recordCount(); ++row)
            values << d.valueAt(row, f).toString();
        return values;
    }

    QString scalar(const QString& sql) {
        OpenDataSet(rdm()->dt4, sql);
        return rdm()->dt4.isEmpty() ? QString() : rdm()->dt4.fields(0).asString();
    }

    QStringList messages() const {
        QStringList out;
        for (const DialogCall& call : m_dialogs.calls())
            out << call.text;
        return out;
    }

    static AppServer* s_server;
    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    QTemporaryDir m_tmp;
    QStringList m_opened;
    ReportOpener m_previousOpener;
    std::unique_ptr<MainWindow> m_window;
};

AppServer* PrintMenuTest::s_server = nullptr;

TEST_P(PrintMenuTest, InListPrintsExactlyTheListedRecords) {
    InTab& tab = *m_window->inTab;
    tab.searches->numberEdit->setText(QStringLiteral("JC2611"));
    tab.searches->btnNumberLike->click();
    ClientDataSet& dy1 = rdm()->dy1;
    ASSERT_GT(dy1.recordCount(), 1);
    QStringList listed = fieldValues(dy1, "jcbh");
    planItem(tab.printButton, QStringLiteral("进仓明细表"))->trigger();
    const SheetReadBack s = lastReport();
    EXPECT_EQ(s.text("A1"), QStringLiteral("进仓明细表"));
    QStringList printed = columnDown(s, QStringLiteral("B"), 5);
    listed.sort();
    printed.sort();
    EXPECT_EQ(printed, listed);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();

    // an empty list prints nothing and says so
    tab.fromDate->setDate(QDate(2001, 1, 1));
    tab.toDate->setDate(QDate(2001, 1, 2));
    tab.refreshButton->click();
    ASSERT_EQ(dy1.recordCount(), 0);
    const int files = int(m_opened.size());
    planItem(tab.printButton, QStringLiteral("进仓明细表"))->trigger();
    EXPECT_EQ(m_opened.size(), files);
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].text, kNoRowsMessage);
    EXPECT_EQ(m_dialogs.calls()[0].caption, ApplicationTitle());
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Information);
}

TEST_P(PrintMenuTest, OutListPrintsTheListAsItStands) {
    OutTab& tab = *m_window->outTab;
    tab.containerNumberEdit->setText(QStringLiteral("U"));
    tab.btnContainerLike->click();
    ClientDataSet& dy2 = rdm()->dy2;
    ASSERT_GT(dy2.recordCount(), 1);
    // the plan sorts by 装箱日期; the list's containers, nothing else
    QStringList listed = fieldValues(dy2, "xh");
    dy2.first();
    planItem(tab.printButton, QStringLiteral("出仓箱号列表"))->trigger();
    const SheetReadBack s = lastReport();
    QStringList printed = columnDown(s, QStringLiteral("B"), 5);
    const QStringList packed = columnDown(s, QStringLiteral("L"), 5);
    EXPECT_TRUE(std::is_sorted(packed.begin(), packed.end()));
    listed.sort();
    printed.sort();
    EXPECT_EQ(printed, listed);
    // the lines follow the current container again
    const QString lines = rdm()->dy3.commandText();
    dy2.last();
    EXPECT_NE(rdm()->dy3.commandText(), lines);
}

TEST_P(PrintMenuTest, PackingListWithDocumentNumberAndFixedLines) {
    ClientDataSet& dy2 = rdm()->dy2;
    // a container with lines and charges of its own
    OpenDataSet(dy2, QStringLiteral("select * from vwxh where xhid in(select min(xhid) from vwxhfy where "
                                    "fylb='xh' and xhid in(select xhid from vwcc))"));
    ASSERT_FALSE(dy2.isEmpty());
    const QString xhid = dy2.fieldByName(QStringLiteral("xhid")).asString();
    const QString prefix = IsoText(QStringLiteral("cc"));
    ASSERT_FALSE(prefix.isEmpty());
    const QString number = NextIsoNumber(QStringLiteral("cc"));
    planItem(m_window->outTab->printButton, QStringLiteral("标准装箱单"), true)->trigger();
    const SheetReadBack s = lastReport();
    // nine columns: five tabs before the number lines, which merge over A to F and align right
    EXPECT_EQ(s.text("A4"), prefix);
    EXPECT_EQ(s.text("A5"), QStringLiteral("编号:") + number);
    EXPECT_TRUE(s.merges.contains(QStringLiteral("A5:F5")));
    EXPECT_EQ(s.align("A5", "h"), QStringLiteral("right"));
    EXPECT_EQ(
        scalar(QStringLiteral("select count(*) from vwiso where mc='cc' and bh='") + number.mid(2) + u'\''),
        QStringLiteral("1"))
        << "the number is recorded";
    EXPECT_TRUE(s.text("A6").startsWith(QStringLiteral("货代:") +
                                        dy2.fieldByName(QStringLiteral("hd")).asString() +
                                        QStringLiteral("  船名(中):")));
    EXPECT_TRUE(
        s.text("A7").startsWith(QStringLiteral("箱号:") + dy2.fieldByName(QStringLiteral("xh")).asString()));
    EXPECT_TRUE(s.text("A7").contains(QStringLiteral("卸货港:")));
    EXPECT_EQ(s.text("B8"), QStringLiteral("进仓编号"));
    const QStringList lines = QStringList()
                              << scalar(QStringLiteral("select count(*) from vwcc where xhid=") + xhid);
    const int total = 9 + lines[0].toInt();
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(total)), QStringLiteral("合计"));
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(total + 2)), kPackingTailWithNumber);
    // the container's charges (attachment, from column B) follow the tail lines
    EXPECT_EQ(s.text(QStringLiteral("B%1").arg(total + 4)), QStringLiteral("费用名称"));
    EXPECT_GT(s.findRow(QStringLiteral("制表:"), total + 5), 0);
}

TEST_P(PrintMenuTest, PackingListWithoutNumberAndWithTemplates) {
    ClientDataSet& dy2 = rdm()->dy2;
    OpenDataSet(dy2, QStringLiteral("select * from vwxh where xhid in(select xhid from vwcc) order by xhid"));
    ASSERT_FALSE(dy2.isEmpty());
    const QString xhid = dy2.fieldByName(QStringLiteral("xhid")).asString();
    const QString hdid = dy2.fieldByName(QStringLiteral("hdid")).asString();
    const QString prefix = IsoText(QStringLiteral("cc"));
    ExecuteSql(rdm()->dt4, QStringLiteral("update iso set value='' where mc='cc'"));
    const QString numbers = scalar(QStringLiteral("select count(*) from isobh"));

    planItem(m_window->outTab->printButton, QStringLiteral("标准装箱单"), true)->trigger();
    SheetReadBack s = lastReport();
    EXPECT_TRUE(s.text("A4").startsWith(QStringLiteral("货代:")));
    EXPECT_TRUE(s.text("A5").startsWith(QStringLiteral("箱号:")));
    int tail = s.findRow(QStringLiteral("合计")) + 1;
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(tail)), QString());
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(tail + 1)), kPackingTailSignatures);
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(tail + 2)), kPackingTailDispatch);

    planItem(m_window->outTab->printButton, QStringLiteral("装箱单(模板)"), true)->trigger();
    s = lastReport();
    OpenDataSet(rdm()->dt4, QStringLiteral("select * from vwxhprint where xhid=") + xhid);
    const auto print = [&](const char* f) {
        return rdm()->dt4.fieldByName(QString::fromLatin1(f)).asString();
    };
    const QString line1 = QStringLiteral("货代:") + print("hd");
    const QString line2 = QStringLiteral("箱号:") + print("xh") + QStringLiteral("  封号:") + print("fh") +
                          QStringLiteral("  箱型:") + print("xx") + QStringLiteral("  船名:") + print("ywm") +
                          u'/' + print("hc") + QStringLiteral("  卸货港:") + print("xhg") + u'(' +
                          print("xhgdm") + u')';
    const QString contact = scalar(QStringLiteral("select top 1 lxr from wlhlxr where wlhid=") + hdid +
                                   QStringLiteral(" and lxr<>''"));
    ASSERT_FALSE(contact.isEmpty());
    EXPECT_EQ(s.text("A4"), line1);
    EXPECT_TRUE(s.text("B4").startsWith(QStringLiteral("联系人:") + contact)) << "a TAB moves on to column B";
    EXPECT_EQ(s.text("A5"), line2);
    EXPECT_EQ(s.font("A5", "bold"), QStringLiteral("true")) << "the template line's font";
    tail = s.findRow(QStringLiteral("合计")) + 1;
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(tail)),
              QStringLiteral("实装件数:________  制单:") + contact + QStringLiteral("  外理签字:________"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from isobh")), numbers) << "no number without a prefix";
    ExecuteSql(rdm()->dt4,
               QStringLiteral("update iso set value='") + prefix + QStringLiteral("' where mc='cc'"));
}

TEST_P(PrintMenuTest, TemplateLinesKeepUnknownNamesAndNeverLoop) {
    OpenDataSet(rdm()->dt2,
                QStringLiteral("select xh,hd from vwxhprint where xhid in(select min(xhid) from xh)"));
    OpenDataSet(rdm()->dt3, QStringLiteral("select 'A [lxr] B' as lxr, '' as dh"));
    const QString xh = rdm()->dt2.fields(0).asString();
    const struct {
        const char* line;
        QString expected;
    } cases[] = {
        {"箱号:[XH]", QStringLiteral("箱号:") + xh},
        {"[nosuch] [xh] [] [", QStringLiteral("[nosuch] ") + xh + QStringLiteral(" [] [")},
        {"[lxr]/[lxr]", QStringLiteral("A [lxr] B/A [lxr] B")}, // a value is not searched again
        {"[dh]x", QStringLiteral("x")},
        {"no placeholders", QStringLiteral("no placeholders")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FillTemplateLine(QString::fromUtf8(c.line)), c.expected) << c.line;
}

TEST_P(PrintMenuTest, APlanBuiltInTheDesignerPrintsTheColumnsItShows) {
    InTab& tab = *m_window->inTab;
    tab.searches->numberEdit->setText(QStringLiteral("JC2611"));
    tab.searches->btnNumberLike->click();
    ClientDataSet& dy1 = rdm()->dy1;
    ASSERT_GT(dy1.recordCount(), 1);
    QStringList listed = fieldValues(dy1, "jcbh");

    // 打印设计: two master fields and a custom column made in the column editor
    const QString name = QStringLiteral("设计后打印-") + (GetParam() ? "supertcp" : "socket");
    QStringList shown;
    testing::OnNextModal<PlanDesigner>([&](PlanDesigner& designer) {
        m_dialogs.pushInput(name);
        designer.NewPlan();
        FieldTree* tree = designer.generalTab->fieldTree;
        const auto add = [&](QTreeWidgetItem* node) {
            ASSERT_NE(node, nullptr);
            designer.generalTab->columnList->clearSelection(); // "->" appends then
            tree->setCurrentItem(node);
            designer.generalTab->addButton->click();
        };
        const auto masterField = [&](const QString& caption) -> QTreeWidgetItem* {
            QTreeWidgetItem* root = tree->topLevelItem(0);
            for (int i = 0; i < root->childCount(); ++i)
                if (root->child(i)->text(0) == caption)
                    return root->child(i);
            return nullptr;
        };
        add(masterField(QStringLiteral("进仓编号")));
        add(masterField(QStringLiteral("件数")));
        testing::OnNextModal<ColumnEditor>([](ColumnEditor& editor) {
            editor.headerEdit->setText(QStringLiteral("双倍件数"));
            editor.expressionMemo->setPlainText(QStringLiteral("js*2"));
            editor.okButton->click();
        });
        add(tree->topLevelItem(3));
        for (const PlanColumn& column : designer.columnModel().columns())
            shown << column.display;
        designer.SavePlan();
        designer.closeButton->click();
    });
    Q_EMIT tab.printButton->menu()->aboutToShow();
    QAction* design = tab.printButton->menu()->actions().value(0);
    ASSERT_NE(design, nullptr);
    ASSERT_EQ(design->text(), QStringLiteral("打印设计"));
    design->trigger();
    ASSERT_EQ(shown,
              (QStringList{QStringLiteral("进仓编号"), QStringLiteral("件数"), QStringLiteral("双倍件数")}));

    m_dialogs.clearCalls();
    planItem(tab.printButton, name)->trigger();
    const SheetReadBack s = lastReport();
    const int captions = s.findRow(QStringLiteral("进仓编号"));
    ASSERT_GT(captions, 0);
    QStringList printedCaptions;
    for (const char* letter : {"A", "B", "C", "D"})
        printedCaptions << s.text(QString::fromLatin1(letter) + QString::number(captions));
    EXPECT_EQ(printedCaptions, shown + QStringList{QString()});
    // one row per listed record, then the lister line (the plan has no totals)
    QStringList printed;
    double pieces = 0;
    const int end = captions + 1 + int(listed.size());
    for (int row = captions + 1; row < end; ++row) {
        printed << s.text(QStringLiteral("A%1").arg(row));
        pieces += s.text(QStringLiteral("B%1").arg(row)).toDouble();
        EXPECT_DOUBLE_EQ(s.text(QStringLiteral("C%1").arg(row)).toDouble(),
                         2 * s.text(QStringLiteral("B%1").arg(row)).toDouble())
            << row;
    }
    EXPECT_TRUE(s.text(QStringLiteral("A%1").arg(end)).startsWith(QStringLiteral("制表:")));
    EXPECT_GT(pieces, 0);
    listed.sort();
    printed.sort();
    EXPECT_EQ(printed, listed);
    EXPECT_TRUE(messages().isEmpty()) << messages().join(u'|').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Transports, PrintMenuTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("supertcp") : std::string("socket");
                         });

} // namespace
} // namespace qadrex
