// The warehouse-in detail window against the demo database of a real appserver.

#include "../workbook/sheetreadback.h"
#include "core/session.h"
#include "dataset/clientdataset.h"
#include "designerscript.h"
#include "detailfixture.h"
#include "reports/reportprint.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/detail/detailwindow.h"
#include "windows/detail/inrecordwindow.h"
#include "windows/detail/photopage.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <cmath>

namespace qadrex {
namespace {

class InRecordWindowTest : public testing::DetailTest {
protected:
    // Makes the record the current row of rdm.dy1, as the main window's list does.
    void selectRecord(int jcid) {
        OpenDataSet(rdm()->dy1, QStringLiteral("select * from vwjc2 where jcid=%1").arg(jcid));
        ASSERT_EQ(rdm()->dy1.recordCount(), 1);
    }

    std::unique_ptr<InRecordWindow> open(int jcid) {
        selectRecord(jcid);
        auto window = std::make_unique<InRecordWindow>();
        window->load();
        window->show();
        return window;
    }

    static QString tabText(const InRecordWindow& w, int index) { return w.tabs()->tabText(index); }
};

TEST_F(InRecordWindowTest, FieldsAndStateBoxForEachState) {
    struct Case {
        const char* condition;
        const char* state;
    };
    const Case cases[] = {
        {"jcqr=0", "预配"},
        {"jcqr=1 and kcjs<>0", "库存"},
        {"jcqr=1 and kcjs=0", "出仓"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        const int jcid = number(QStringLiteral("select top 1 jcid from vwjc2 where %1 order by jcid")
                                    .arg(QString::fromUtf8(c.condition)));
        auto w = open(jcid);
        EXPECT_EQ(w->stateBox()->currentText(), QString::fromUtf8(c.state));
        EXPECT_FALSE(w->stateBox()->isEnabled());
        EXPECT_EQ(w->jcid(), jcid);
        // Every box shows its column of the record, read here on a separate dataset.
        const QStringList columns = w->fields().keys();
        ClientDataSet& ds = rdm()->dt4;
        OpenDataSet(ds, QStringLiteral("select %1 from vwjc2 where jcid=%2")
                            .arg(columns.join(u','), QString::number(jcid)));
        for (const QString& key : columns) {
            EXPECT_EQ(w->fields().text(key), ds.fieldByName(key).asString()) << key.toStdString();
            auto* box = qobject_cast<QLineEdit*>(w->fields().widget(key));
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isReadOnly());
        }
        EXPECT_FALSE(w->fields().text(QStringLiteral("jcbh")).isEmpty());
        EXPECT_EQ(w->tabs()->currentIndex(), 0);
        w->close();
    }
}

TEST_F(InRecordWindowTest, StateTextTable) {
    EXPECT_EQ(InRecordWindow::stateText(false, 0), QStringLiteral("预配"));
    EXPECT_EQ(InRecordWindow::stateText(false, 5), QStringLiteral("预配"));
    EXPECT_EQ(InRecordWindow::stateText(true, 5), QStringLiteral("库存"));
    EXPECT_EQ(InRecordWindow::stateText(true, 0), QStringLiteral("出仓"));
}

TEST_F(InRecordWindowTest, ContainerAndPalletGridsWithFooters) {
    const int jcid =
        number(QStringLiteral("select top 1 jcid from jchw where jcid in(select jcid from vwzxd) "
                              "group by jcid having count(*)>1 order by jcid"));
    auto w = open(jcid);
    DataModule& m = *rdm();

    const int containers = number(QStringLiteral("select count(*) from vwzxd where jcid=%1").arg(jcid));
    EXPECT_EQ(m.db1.recordCount(), containers);
    EXPECT_EQ(w->containerGrid()->columnCount(), 13);
    EXPECT_EQ(w->containerGrid()->column(2).caption, QStringLiteral("船名/航次"));
    EXPECT_EQ(w->containerGrid()->column(12).displayFormat, QStringLiteral("yyyy-mm-dd"));
    m.db1.first();
    EXPECT_EQ(m.db1.fieldByName(QStringLiteral("cmhc")).asString(),
              m.db1.fieldByName(QStringLiteral("ywm")).asString() + u'/' +
                  m.db1.fieldByName(QStringLiteral("hc")).asString());

    const int pallets = number(QStringLiteral("select count(*) from jchw where jcid=%1").arg(jcid));
    EXPECT_EQ(m.db2.recordCount(), pallets);
    EXPECT_EQ(tabText(*w, 1), QStringLiteral("托信息[%1]").arg(pallets));
    DataGrid& g = *w->palletGrid();
    ASSERT_EQ(g.columnCount(), 19);
    EXPECT_EQ(g.footerText(0), QStringLiteral("合计[%1]").arg(pallets));
    const int pieces = number(QStringLiteral("select sum(ts_js) from jchw where jcid=%1").arg(jcid));
    EXPECT_EQ(g.footerText(6), QString::number(pieces));
    const int shipped = number(QStringLiteral("select sum(ts_ccjs) from jchw where jcid=%1").arg(jcid));
    EXPECT_EQ(g.footerText(7), QString::number(pieces - shipped));
    EXPECT_EQ(g.footerText(8), QString::number(shipped));
    // Totals show at most six decimals.
    for (int col : {11, 13}) {
        const QString text = g.footerText(col);
        EXPECT_FALSE(text.isEmpty());
        const qsizetype dot = text.indexOf(u'.');
        EXPECT_TRUE(dot < 0 || text.size() - dot - 1 <= 6) << text.toStdString();
        double sum = 0;
        for (m.db2.first(); !m.db2.eof(); m.db2.next())
            sum += m.db2.fieldByName(col == 11 ? QStringLiteral("ztj") : QStringLiteral("zzl")).asFloat();
        EXPECT_NEAR(text.toDouble(), sum, 1e-6);
    }
    w->close();
}

TEST_F(InRecordWindowTest, BothWaysOfCountingPalletVolumeAndWeight) {
    for (const bool perPallet : {true, false}) {
        SCOPED_TRACE(perPallet);
        const int jcid =
            number(QStringLiteral("select top 1 jcid from jchw where %1 and ts_js>1 order by jcid")
                       .arg(perPallet ? QStringLiteral("tjcountfs='按托'")
                                      : QStringLiteral("isnull(tjcountfs,'')<>'按托'")));
        auto w = open(jcid);
        ClientDataSet& db2 = rdm()->db2;
        int checked = 0;
        for (db2.first(); !db2.eof(); db2.next()) {
            const bool rowPerPallet = db2.fieldByName(QStringLiteral("tjcountfs")).asString() == u"按托";
            const double js = db2.fieldByName(QStringLiteral("ts_js")).asFloat();
            const double factor = rowPerPallet ? 1.0 : js;
            EXPECT_NEAR(db2.fieldByName(QStringLiteral("ztj")).asFloat(),
                        factor * db2.fieldByName(QStringLiteral("ts_tj")).asFloat(), 1e-6);
            EXPECT_NEAR(db2.fieldByName(QStringLiteral("zzl")).asFloat(),
                        factor * db2.fieldByName(QStringLiteral("ts_zl")).asFloat(), 1e-6);
            EXPECT_EQ(db2.fieldByName(QStringLiteral("ts_kcjs")).asInteger(),
                      db2.fieldByName(QStringLiteral("ts_js")).asInteger() -
                          db2.fieldByName(QStringLiteral("ts_ccjs")).asInteger());
            EXPECT_EQ(db2.fieldByName(QStringLiteral("ckg")).asString(),
                      db2.fieldByName(QStringLiteral("c")).asString() + u'×' +
                          db2.fieldByName(QStringLiteral("k")).asString() + u'×' +
                          db2.fieldByName(QStringLiteral("g")).asString());
            if (rowPerPallet == perPallet)
                ++checked;
        }
        EXPECT_GT(checked, 0);
        w->close();
    }
}

TEST_F(InRecordWindowTest, RecordWithoutPalletsShowsZeroFooters) {
    const int jcid = number(QStringLiteral(
        "select top 1 jcid from vwjc2 where jcid not in(select jcid from jchw) order by jcid"));
    auto w = open(jcid);
    EXPECT_EQ(rdm()->db2.recordCount(), 0);
    EXPECT_EQ(tabText(*w, 1), QStringLiteral("托信息[0]"));
    EXPECT_EQ(w->palletGrid()->footerText(0), QStringLiteral("合计[0]"));
    EXPECT_EQ(w->palletGrid()->footerText(6), QStringLiteral("0"));
    // Its plan items do nothing.
    w->rebuildPrintMenu();
    const QList<QAction*> actions = w->printMenu()->actions();
    ASSERT_GE(actions.size(), 3);
    actions.last()->trigger();
    EXPECT_TRUE(messages().isEmpty());
    w->close();
}

TEST_F(InRecordWindowTest, SortingPalletsThenClosingLeavesDb2Unsorted) {
    const int jcid =
        number(QStringLiteral("select top 1 jcid from jchw group by jcid having count(*)>2 order by jcid"));
    auto w = open(jcid);
    ClientDataSet& db2 = rdm()->db2;
    w->palletGrid()->view()->horizontalHeader()->sectionClicked(6);    // 件数
    w->containerGrid()->view()->horizontalHeader()->sectionClicked(3); // 箱号
    EXPECT_EQ(db2.indexName(), kTitleSortIndex);
    EXPECT_TRUE(db2.hasIndex(kTitleSortIndex));
    w->close();
    EXPECT_TRUE(db2.indexName().isEmpty());
    EXPECT_FALSE(db2.hasIndex(kTitleSortIndex));
    EXPECT_FALSE(rdm()->db1.hasIndex(kTitleSortIndex));
    db2.first();
    EXPECT_EQ(db2.fieldByName(QStringLiteral("th")).asString(),
              column(QStringLiteral("select th from jchw where jcid=%1 order by th").arg(jcid)).first());
    // The after-open handler went with the window: a later fill touches nothing of it.
    const QString caption = tabText(*w, 1);
    OpenDataSet(db2, QStringLiteral("select * from jchw where jcid=-1"));
    EXPECT_EQ(tabText(*w, 1), caption);
}

TEST_F(InRecordWindowTest, PhotoCountCountsPublishedPhotosOfTheRightKindOnly) {
    const int jcid =
        number(QStringLiteral("select top 1 id from picture where lb=0 and published=1 order by id"));
    const int published =
        number(QStringLiteral("select count(*) from picture where lb=0 and published=1 and id=%1").arg(jcid));
    // Photos that must not count: one hidden, and a container photo under the same number.
    insert(QStringLiteral("insert into picture(id,lb,published,x) values(%1,0,0,90)").arg(jcid));
    insert(QStringLiteral("insert into picture(id,lb,published,x) values(%1,1,1,91)").arg(jcid));
    auto w = open(jcid);
    EXPECT_EQ(tabText(*w, 2), QStringLiteral("照片管理(%1)").arg(published));
    w->close();
}

TEST_F(InRecordWindowTest, ButtonsAndPrintMenu) {
    const int jcid = number(QStringLiteral("select top 1 jcid from jchw order by jcid"));
    auto w = open(jcid);
    EXPECT_FALSE(w->showPhotosButton()->isVisible());
    w->tabs()->setCurrentIndex(2);
    EXPECT_TRUE(w->showPhotosButton()->isVisible());
    w->tabs()->setCurrentIndex(1);
    EXPECT_FALSE(w->showPhotosButton()->isVisible());
    EXPECT_EQ(w->printButton()->text(), QStringLiteral("托打印(&P)"));
    EXPECT_EQ(w->closeButton()->text(), QStringLiteral("关闭(&C)"));

    const QStringList plans = column(
        QStringLiteral("select distinct(mc) from pp2 where lb='进仓托打印' and dynamiced=0 order by mc"));
    for (int round = 0; round < 2; ++round) { // rebuilt, never appended to
        w->rebuildPrintMenu();
        const QList<QAction*> actions = w->printMenu()->actions();
        ASSERT_EQ(actions.size(), plans.size() + 2);
        EXPECT_EQ(actions.at(0)->text(), QStringLiteral("打印设计"));
        EXPECT_TRUE(actions.at(1)->isSeparator());
        for (int i = 0; i < plans.size(); ++i)
            EXPECT_EQ(actions.at(i + 2)->text(), plans.at(i));
    }
    const QList<QAction*> actions = w->printMenu()->actions();
    // "打印设计" opens the designer on the pallet plans; a plan made there is listed afterwards
    m_dialogs.clearCalls();
    const QString made = QStringLiteral("托打印菜单里建的方案");
    QString opened;
    testing::MakePlanInNextDesigner(m_dialogs, made, opened);
    actions.at(0)->trigger();
    EXPECT_EQ(opened, kPalletPrintCategory + u'/');
    EXPECT_TRUE(messages().isEmpty());
    w->rebuildPrintMenu();
    QStringList listed;
    for (QAction* action : w->printMenu()->actions())
        listed << action->text();
    EXPECT_TRUE(listed.contains(made));

    m_dialogs.clearCalls();
    // a plan item prints the pallets as listed, under one head line of the record
    QTemporaryDir reports;
    SetReportFolder(reports.path());
    QStringList openedFiles;
    const ReportOpener previous = SetReportOpener([&openedFiles](const QString& path) {
        openedFiles << path;
        return true;
    });
    // the menu was rebuilt above: take the first demo plan's item from the menu as it is now
    ASSERT_FALSE(plans.isEmpty());
    QAction* firstPlan = nullptr;
    for (QAction* action : w->printMenu()->actions())
        if (action->text() == plans.at(0))
            firstPlan = action;
    ASSERT_NE(firstPlan, nullptr);
    firstPlan->trigger();
    SetReportOpener(previous);
    SetReportFolder(QString());
    ASSERT_EQ(openedFiles.size(), 1) << messages().join(u'|').toStdString();
    const QList<testing::SheetReadBack> book = testing::ReadWorkbook(openedFiles[0]);
    ASSERT_FALSE(book.isEmpty());
    const testing::SheetReadBack& s = book[0];
    EXPECT_EQ(s.text("A4"), QStringLiteral("进仓编号:") + w->fields().text(QStringLiteral("jcbh")) +
                                QStringLiteral("   送货单位:") + w->fields().text(QStringLiteral("hz")));
    const QStringList pallets =
        column(QStringLiteral("select th from jchw where jcid=%1 order by th").arg(jcid));
    for (int i = 0; i < pallets.size(); ++i)
        EXPECT_EQ(s.text(QStringLiteral("A%1").arg(6 + i)), pallets[i]);
    EXPECT_EQ(s.text(QStringLiteral("A%1").arg(6 + pallets.size())), QStringLiteral("合计"));
    w->close();
    execute(QStringLiteral("delete from pp1 where mc='") + made + u'\'');
    execute(QStringLiteral("delete from pp2 where mc='") + made + u'\'');
}

} // namespace
} // namespace qadrex
