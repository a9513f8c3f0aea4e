// The main window end to end on the demo database: lists and totals, searches, refresh timers,
// tab changes, the container tab, print menus, settings and closing.

#include "core/session.h"
#include "dataset/clientdataset.h"
#include "designerscript.h"
#include "mainfixture.h"
#include "server/rdm.h"
#include "widgets/datepicker.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"
#include "windows/main/insearchtabs.h"
#include "windows/main/intab.h"
#include "windows/main/listparts.h"
#include "windows/main/mainhooks.h"
#include "windows/main/outtab.h"
#include "windows/main/refreshtimer.h"
#include "windows/main/settingstab.h"
#include "windows/queries/inlistquery.h"
#include "windows/queries/sqltext.h"

#include <QAction>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <cmath>
#include <functional>

namespace qadrex {
namespace {

using testing::MainWindowTest;

struct Totals {
    int rows = 0;
    double js = 0, mz = 0, tj = 0;
};

int column(ClientDataSet& d, const char* name) {
    return d.fieldIndex(QString::fromLatin1(name));
}

Totals totalsOf(ClientDataSet& d) {
    Totals t;
    t.rows = d.recordCount();
    for (int row = 0; row < t.rows; ++row) {
        t.js += d.valueAt(row, column(d, "js")).toDouble();
        t.mz += d.valueAt(row, column(d, "mz")).toDouble();
        t.tj += d.valueAt(row, column(d, "tj")).toDouble();
    }
    return t;
}

QString totalsText(const Totals& t) {
    return InTotalsText(t.js, t.mz, t.tj);
}

TEST(InTotalsTextTest, PlainNumbersAndZeroForNothing) {
    EXPECT_EQ(InTotalsText(QVariant(), QVariant(), QVariant()), u"总件数:[0]  总毛重:[0] 总体积:[0]");
    EXPECT_EQ(InTotalsText(120, 1234.5, 0.1 + 0.2), u"总件数:[120]  总毛重:[1234.5] 总体积:[0.3]");
    EXPECT_EQ(PlainTotal(QStringLiteral("x")), u"0");
}

TEST_F(MainWindowTest, OpeningFillsFrameAndInList) {
    MainWindow& w = open();
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("凯特拉仓储互联网查询客户端(")));
    EXPECT_TRUE(w.windowTitle().contains(QStringLiteral(")  货代:") + Session.ForwarderName +
                                         QStringLiteral("  仓库:") + Session.Warehouse));
    QStringList items;
    for (int i = 0; i < w.forwarderPicker->count(); ++i)
        items << w.forwarderPicker->itemText(i);
    EXPECT_EQ(items, Session.ForwarderNames + QStringList{QStringLiteral("全部")});
    EXPECT_EQ(w.forwarderPicker->currentText(), u"全部");
    EXPECT_EQ(w.panelText(2), kVendorLine);
    EXPECT_EQ(w.inTab->statusPicker->currentText(), u"预配和库存");
    EXPECT_EQ(w.inTab->dateLabel->text(), u"<=日期<=");
    EXPECT_EQ(w.inTab->recordGrid->columnCount(), 23);
    EXPECT_GT(Session.KeepAliveTimerId, 0);
    // No keltra.ini: both refresh boxes off and disabled, both lists start today.
    EXPECT_FALSE(w.inTab->autoRefreshBox->isChecked());
    EXPECT_FALSE(w.inTab->autoRefreshBox->isEnabled());
    EXPECT_FALSE(w.inListTimer->isActive());
    EXPECT_EQ(w.inTab->fromDate->date(), QDate::currentDate());
    EXPECT_EQ(w.outTab->fromDate->date(), QDate::currentDate());

    ClientDataSet& dy1 = rdm()->dy1;
    const Totals t = totalsOf(dy1);
    ASSERT_GT(t.rows, 0) << "the demo has records of today";
    EXPECT_EQ(w.panelText(0), QStringLiteral("总记录:") + QString::number(t.rows));
    EXPECT_EQ(w.panelText(1), totalsText(t));
    EXPECT_EQ(dy1.recNo(), t.rows) << "the list opens on its last row";
    // The long-text packing dimensions show their full text.
    const int bzcc = column(dy1, "bzcc");
    for (int row = 0; row < t.rows; ++row)
        EXPECT_EQ(dy1.displayTextAt(row, bzcc), dy1.valueAt(row, bzcc).toString());

    // Changing the status changes the date label only.
    const QString sql = dy1.commandText();
    const struct {
        InStatus status;
        const char16_t* label;
    } labels[] = {{InStatus::PreAllocated, u"<=预进日期<="},
                  {InStatus::InStock, u"<=进仓日期<="},
                  {InStatus::All, u"<=日期<="}};
    for (const auto& l : labels) {
        w.inTab->statusPicker->setCurrentIndex(int(l.status));
        EXPECT_EQ(w.inTab->dateLabel->text(), QString::fromUtf16(l.label));
    }
    EXPECT_EQ(dy1.commandText(), sql);
}

TEST_F(MainWindowTest, EachStateListsItsRecordsWithTotals) {
    MainWindow& w = open();
    w.inTab->fromDate->setDate(QDate::currentDate().addDays(-60));
    const QDateTime from(w.inTab->fromDate->date(), QTime(0, 0));
    const QDateTime to(QDate::currentDate(), QTime(23, 59, 59));
    const auto inRange = [&](const QVariant& v) {
        return v.isValid() && v.toDateTime() >= from && v.toDateTime() <= to;
    };
    struct Case {
        InStatus status;
        std::function<bool(bool confirmed, int stock, bool expectedIn, bool receivedIn)> holds;
    };
    const Case cases[] = {
        {InStatus::PreAllocated, [](bool c, int, bool e, bool) { return !c && e; }},
        {InStatus::Received, [](bool c, int, bool, bool r) { return c && r; }},
        {InStatus::InStock, [](bool c, int s, bool, bool r) { return c && s > 0 && r; }},
        {InStatus::ShippedOut, [](bool c, int s, bool, bool r) { return c && s == 0 && r; }},
        {InStatus::PreAllocatedAndInStock,
         [](bool c, int s, bool e, bool r) { return (!c && e) || (c && s > 0 && r); }},
        {InStatus::All, [](bool, int, bool e, bool r) { return e || r; }},
    };
    ClientDataSet& dy1 = rdm()->dy1;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.status));
        w.inTab->statusPicker->setCurrentIndex(int(c.status));
        w.inTab->refreshButton->click();
        const Totals t = totalsOf(dy1);
        EXPECT_GT(t.rows, 0);
        EXPECT_EQ(w.panelText(0), QStringLiteral("总记录:") + QString::number(t.rows));
        EXPECT_EQ(w.panelText(1), totalsText(t));
        for (int row = 0; row < t.rows; ++row) {
            EXPECT_TRUE(c.holds(dy1.valueAt(row, column(dy1, "jcqr")).toBool(),
                                dy1.valueAt(row, column(dy1, "kcjs")).toInt(),
                                inRange(dy1.valueAt(row, column(dy1, "yjrq"))),
                                inRange(dy1.valueAt(row, column(dy1, "jcrq")))));
            EXPECT_TRUE(Session.ForwarderIds.contains(dy1.valueAt(row, column(dy1, "hdid")).toInt()));
        }
        // The server agrees on how many records the state has.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from vwjc2 where ") +
                         dy1.commandText()
                             .section(QStringLiteral(" where "), 1)
                             .section(QStringLiteral(" order by"), 0, 0)),
                  QString::number(t.rows));
    }
    // A pre-allocated row is painted in its own colour, a received one is not.
    w.inTab->statusPicker->setCurrentIndex(int(InStatus::PreAllocatedAndInStock));
    w.inTab->refreshButton->click();
    bool sawPre = false, sawIn = false;
    for (int row = 0; row < dy1.recordCount(); ++row) {
        const bool confirmed = dy1.valueAt(row, column(dy1, "jcqr")).toBool();
        const QVariant bg = w.inTab->recordGrid->view()->model()->index(row, 0).data(Qt::BackgroundRole);
        if (confirmed) {
            sawIn = true;
            EXPECT_NE(bg.value<QBrush>().color(), QColor::fromRgb(kPreAllocatedRowColor));
        } else {
            sawPre = true;
            EXPECT_EQ(bg.value<QBrush>().color(), QColor::fromRgb(kPreAllocatedRowColor));
        }
    }
    EXPECT_TRUE(sawPre && sawIn);
}

TEST_F(MainWindowTest, EmptyListShowsZeroTotals) {
    MainWindow& w = open();
    w.inTab->fromDate->setDate(QDate(2001, 1, 1));
    w.inTab->toDate->setDate(QDate(2001, 1, 2));
    w.inTab->refreshButton->click();
    EXPECT_EQ(w.panelText(0), u"总记录:0");
    EXPECT_EQ(w.panelText(1), u"总件数:[0]  总毛重:[0] 总体积:[0]");
}

TEST_F(MainWindowTest, ForwarderPickerLimitsListsById) {
    MainWindow& w = open();
    w.inTab->statusPicker->setCurrentIndex(int(InStatus::All));
    w.inTab->fromDate->setDate(QDate::currentDate().addDays(-60));
    // A sub-forwarder that shares the signed-in forwarder's name stays out of its list.
    ASSERT_GE(Session.ForwarderIds.size(), 2);
    const QString sub = QString::number(Session.ForwarderIds[1]);
    const QString subName = scalar(QStringLiteral("select mc from wlh where wlhid=") + sub);
    execute(QStringLiteral("update wlh set mc='") + Session.ForwarderNames.first() +
            QStringLiteral("' where wlhid=") + sub);
    const auto restore = qScopeGuard([&] {
        execute(QStringLiteral("update wlh set mc='") + subName + QStringLiteral("' where wlhid=") + sub);
    });
    w.forwarderPicker->setCurrentIndex(0);
    w.inTab->refreshButton->click();
    ClientDataSet& dy1 = rdm()->dy1;
    ASSERT_GT(dy1.recordCount(), 0);
    for (int row = 0; row < dy1.recordCount(); ++row)
        EXPECT_EQ(dy1.valueAt(row, column(dy1, "hdid")).toInt(), Session.ForwarderIds.first());
    w.tabs->setCurrentIndex(1);
    ClientDataSet& dy2 = rdm()->dy2;
    for (int row = 0; row < dy2.recordCount(); ++row)
        EXPECT_EQ(dy2.valueAt(row, column(dy2, "hdid")).toInt(), Session.ForwarderIds.first());
}

TEST_F(MainWindowTest, RefreshKeepsTheTitleSortAndTheCurrentRecord) {
    MainWindow& w = open();
    w.inTab->statusPicker->setCurrentIndex(int(InStatus::All));
    w.inTab->fromDate->setDate(QDate::currentDate().addDays(-60));
    w.inTab->refreshButton->click();
    ClientDataSet& dy1 = rdm()->dy1;
    ASSERT_GE(dy1.recordCount(), 5);
    DataGrid& grid = *w.inTab->recordGrid;
    const int piecesColumn = 8;
    ASSERT_EQ(grid.boundFieldName(piecesColumn), u"js");
    grid.setSortMarker(piecesColumn, SortMarker::Descending);
    SortByTitleMarkers(grid, piecesColumn);
    dy1.setRecNo(3);
    const QVariant key = dy1.fieldByName(QStringLiteral("jcid")).value();
    // Another record jumps to the top of the sort, so the kept record moves down one place.
    const int last = dy1.recordCount() - 1;
    const QString other = dy1.valueAt(last, column(dy1, "jcid")).toString();
    execute(QStringLiteral("update jc set js=999999 where jcid=") + other);

    w.inListTimer->fire();
    ASSERT_EQ(grid.sortMarkers().size(), 1);
    EXPECT_EQ(grid.sortMarkers().first(), DataGrid::MarkedColumn(piecesColumn, SortMarker::Descending));
    EXPECT_EQ(dy1.fieldByName(QStringLiteral("jcid")).value(), key);
    EXPECT_EQ(dy1.recNo(), 4);
    dy1.first();
    EXPECT_EQ(dy1.fieldByName(QStringLiteral("jcid")).asString(), other);
}

TEST_F(MainWindowTest, HiddenListWaitsForItsTabAndRangesFollowTheDay) {
    QDate today = QDate::currentDate().addDays(-1);
    m_window = std::make_unique<MainWindow>();
    m_window->setClock([&today] { return today; });
    m_window->show();
    MainWindow& w = *m_window;
    EXPECT_EQ(w.inTab->toDate->date(), today);
    w.inTab->fromDate->setDate(today.addDays(-2));
    w.inTab->refreshButton->click();

    // The 进仓 timer fires while the user works on the 出仓 tab: the 进仓 rows are left alone.
    ClientDataSet& dy1 = rdm()->dy1;
    execute(QStringLiteral("update jc set bz2='隐藏' where jcid=(select top 1 jcid from jc order by jcid)"));
    w.inTab->searches->remarkEdit->setText(QStringLiteral("隐藏"));
    w.inTab->searches->btnRemarkExact->click();
    ASSERT_EQ(dy1.recordCount(), 1);
    w.tabs->setCurrentIndex(1);
    execute(
        QStringLiteral("update jc set bz2='隐藏' where jcid=(select top 1 jcid from jc order by jcid desc)"));
    w.inListTimer->fire();
    EXPECT_EQ(dy1.recordCount(), 1) << "a hidden list is not reloaded";

    // Past midnight the default ranges move on with the day; a moved start keeps its distance.
    today = today.addDays(1);
    w.outListTimer->fire();
    EXPECT_EQ(w.outTab->toDate->date(), today);
    EXPECT_EQ(w.inTab->toDate->date(), today);
    EXPECT_EQ(w.inTab->fromDate->date(), today.addDays(-2));
    EXPECT_TRUE(rdm()->dy2.commandText().contains(today.toString(QStringLiteral("yyyy-MM-dd")) +
                                                  QStringLiteral(" 23:59:59")));
    w.tabs->setCurrentIndex(0);
    EXPECT_TRUE(rdm()->dy1.commandText().contains(today.toString(QStringLiteral("yyyy-MM-dd")) +
                                                  QStringLiteral(" 23:59:59")));
    // A range the user ended on another day stays.
    w.inTab->toDate->setDate(today.addDays(-5));
    today = today.addDays(1);
    w.inListTimer->fire();
    EXPECT_EQ(w.inTab->toDate->date(), today.addDays(-6));
}

TEST_F(MainWindowTest, StatusPanelFollowsListFilledLastAndTabSwitchDiscardsSearch) {
    MainWindow& w = open();
    const QString inCount = w.panelText(0);
    const QString totals = w.panelText(1);
    const QString listSql = rdm()->dy1.commandText();

    // A search replaces the list until the 进仓 tab is entered again.
    w.inTab->searches->setCurrentIndex(5);
    w.inTab->searches->contractEdit->setText(QStringLiteral("NO-SUCH-CONTRACT"));
    w.inTab->searches->btnContractExact->click();
    EXPECT_EQ(w.panelText(0), u"总记录:0");
    EXPECT_NE(rdm()->dy1.commandText(), listSql);

    w.tabs->setCurrentIndex(1);
    EXPECT_EQ(w.panelText(0), QStringLiteral("总记录:") + QString::number(rdm()->dy2.recordCount()));
    EXPECT_EQ(w.panelText(1), u"总件数:[0]  总毛重:[0] 总体积:[0]") << "totals follow the 进仓 list only";
    EXPECT_TRUE(w.forwarderPicker->isVisible());
    w.tabs->setCurrentIndex(2);
    EXPECT_FALSE(w.forwarderPicker->isVisible());
    w.tabs->setCurrentIndex(0);
    EXPECT_EQ(rdm()->dy1.commandText(), listSql);
    EXPECT_EQ(w.panelText(0), inCount);
    EXPECT_EQ(w.panelText(1), totals);
}

TEST_F(MainWindowTest, RefreshTimerReRunsTheSearch) {
    MainWindow& w = open();
    ClientDataSet& dy1 = rdm()->dy1;
    ASSERT_GE(dy1.recordCount(), 2);
    const QString first = dy1.valueAt(0, column(dy1, "jcid")).toString();
    const QString second = dy1.valueAt(1, column(dy1, "jcid")).toString();
    execute(QStringLiteral("update jc set bz2='刷新测试' where jcid=") + first);
    w.inTab->searches->setCurrentIndex(6);
    w.inTab->searches->remarkEdit->setText(QStringLiteral("刷新测试"));
    w.inTab->searches->btnRemarkExact->click();
    ASSERT_EQ(dy1.recordCount(), 1);
    const QString searchSql = dy1.commandText();

    execute(QStringLiteral("update jc set bz2='刷新测试' where jcid=") + second);
    w.inListTimer->fire();
    EXPECT_EQ(dy1.commandText(), searchSql);
    EXPECT_EQ(dy1.recordCount(), 2);
    EXPECT_EQ(w.panelText(0), u"总记录:2");

    // The container timer re-runs the container list the same way.
    w.tabs->setCurrentIndex(1);
    const QString outSql = rdm()->dy2.commandText();
    w.outListTimer->fire();
    EXPECT_EQ(rdm()->dy2.commandText(), outSql);
}

TEST_F(MainWindowTest, SearchesFillTheListWithQuotedTextAndCheckedNumbers) {
    MainWindow& w = open();
    InSearchTabs& s = *w.inTab->searches;
    ClientDataSet& dy1 = rdm()->dy1;
    const QString jcbh = dy1.fieldByName(QStringLiteral("jcbh")).asString();

    // The 进仓编号 tab opens with both date boxes cleared and status 全部.
    EXPECT_FALSE(s.numberFromDate->isChecked());
    EXPECT_FALSE(s.numberToDate->isChecked());
    EXPECT_EQ(s.numberStatusPicker->currentText(), u"全部");
    EXPECT_TRUE(s.goodsFromDate->isChecked());
    s.numberEdit->setText(jcbh);
    Q_EMIT s.numberEdit->returnPressed();
    ASSERT_EQ(dy1.recordCount(), 1);
    EXPECT_EQ(dy1.fieldByName(QStringLiteral("jcbh")).asString(), jcbh);

    // An apostrophe is a character like any other.
    const QString before = dy1.commandText();
    s.marksEdit->setText(QStringLiteral("O'NEIL"));
    Q_EMIT s.marksEdit->returnPressed();
    EXPECT_EQ(dy1.recordCount(), 0);
    EXPECT_TRUE(dy1.commandText().contains(QStringLiteral("mt like '%O''NEIL%'")));

    // "[" is matched as itself, with no server error.
    s.marksEdit->setText(QStringLiteral("[A"));
    s.btnMarksLike->click();
    EXPECT_TRUE(m_dialogs.calls().isEmpty()) << messages().join(u'|').toStdString();
    EXPECT_TRUE(dy1.commandText().contains(QStringLiteral("mt like '%[[]A%'")));
    // A statement the server refuses is told in the program's words, not the server's.
    const QString beforeRefusal = dy1.commandText();
    EXPECT_FALSE(RunSearch(dy1, QStringLiteral("select * from no_such_view")));
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].caption, kQueryCaption);
    EXPECT_EQ(m_dialogs.calls()[0].text, kSearchRefused);
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dy1.commandText(), beforeRefusal);
    m_dialogs.clearCalls();
    s.marksEdit->setText(QStringLiteral("O'NEIL"));
    Q_EMIT s.marksEdit->returnPressed();

    // The delivery search with its default dates (today to today) takes in the whole of today.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString todayRange = QStringLiteral(" from vwjc2 where yjrq between '") + today +
                               QStringLiteral("' and '") + today + QStringLiteral(" 23:59:59' and hdid in(") +
                               ForwarderIdList(Session.ForwarderIds) + QStringLiteral(")");
    const QString party =
        scalar(QStringLiteral("select top 1 hz") + todayRange + QStringLiteral(" order by yjrq desc"));
    ASSERT_FALSE(party.isEmpty()) << "the demo data expects goods today";
    s.setCurrentIndex(2);
    s.deliveryEdit->setText(party);
    s.btnDelivery->click();
    EXPECT_GT(dy1.recordCount(), 0);
    EXPECT_EQ(QString::number(dy1.recordCount()),
              scalar(QStringLiteral("select count(*)") + todayRange + QStringLiteral(" and hz='") + party +
                     QStringLiteral("'")));
    s.marksEdit->setText(QStringLiteral("O'NEIL"));
    Q_EMIT s.marksEdit->returnPressed();

    // An empty box does nothing.
    s.goodsEdit->clear();
    s.goodsArticleEdit->clear();
    const QString afterMarks = dy1.commandText();
    s.btnGoods->click();
    EXPECT_EQ(dy1.commandText(), afterMarks);
    EXPECT_NE(afterMarks, before);

    // Quantity: a value that is not a number is refused with its message and nothing is queried.
    s.setCurrentIndex(4);
    EXPECT_EQ(s.quantityFieldPicker->currentText(), u"件数");
    EXPECT_EQ(s.quantityEdit->text(), u"0");
    s.quantityEdit->setText(QStringLiteral("1;drop"));
    s.btnQuantity->click();
    ASSERT_EQ(m_dialogs.calls().size(), 1);
    EXPECT_EQ(m_dialogs.calls()[0].caption, u"输入错误");
    EXPECT_EQ(m_dialogs.calls()[0].text, u"请输入一个合法的数字!");
    EXPECT_EQ(m_dialogs.calls()[0].icon, Dialogs::Icon::Warning);
    EXPECT_EQ(dy1.commandText(), afterMarks);
    s.comparisonPicker->setCurrentIndex(1);
    s.quantityEdit->setText(QStringLiteral("1"));
    s.btnQuantity->click();
    EXPECT_GT(dy1.recordCount(), 0);
    for (int row = 0; row < dy1.recordCount(); ++row)
        EXPECT_GE(dy1.valueAt(row, column(dy1, "js")).toInt(), 1);
}

TEST_F(MainWindowTest, EnterRunsEachBoxsSearchAndUpperCaseBoxesCapitalise) {
    MainWindow& w = open();
    InSearchTabs& s = *w.inTab->searches;
    OutTab& o = *w.outTab;
    const struct {
        QLineEdit* box;
        bool upperCase;
        QString fragment; // what the search's text holds for the typed "ab7"
        bool containers;
    } cases[] = {
        {s.numberEdit, true, QStringLiteral("jcbh='AB7'"), false},
        {s.goodsEdit, false, QStringLiteral("hwmc='ab7'"), false},
        {s.goodsArticleEdit, false, QStringLiteral("hh='ab7'"), false},
        {s.deliveryEdit, false, QStringLiteral("hz='ab7'"), false},
        {s.marksEdit, true, QStringLiteral("mt like '%AB7%'"), false},
        {s.contractEdit, true, QStringLiteral("hth='AB7'"), false},
        {s.remarkEdit, false, QStringLiteral("bz2 like '%ab7%'"), false},
        {s.articleEdit, true, QStringLiteral("hh='AB7'"), false},
        {o.containerNumberEdit, true, QStringLiteral("xh='AB7'"), true},
        {o.inNumberEdit, true, QStringLiteral("jcbh='AB7'"), true},
        {o.billEdit, false, QStringLiteral("tdh='ab7'"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fragment.toStdString());
        s.goodsEdit->clear();
        s.goodsArticleEdit->clear();
        c.box->setText(QStringLiteral("ab7"));
        Q_EMIT c.box->textEdited(c.box->text()); // as typing does
        EXPECT_EQ(c.box->text(), c.upperCase ? u"AB7" : u"ab7");
        Q_EMIT c.box->returnPressed();
        EXPECT_TRUE((c.containers ? rdm()->dy2 : rdm()->dy1).commandText().contains(c.fragment));
        c.box->clear();
    }
    s.quantityEdit->setText(QStringLiteral("3"));
    Q_EMIT s.quantityEdit->returnPressed();
    EXPECT_TRUE(rdm()->dy1.commandText().contains(QStringLiteral(" js=3")));
}

TEST_F(MainWindowTest, RestoringPlacesTheWindowAtTheTopLeftOfTheScreen) {
    MainWindow& w = open();
    w.showMaximized();
    w.showNormal();
    const QRect screen = w.screen()->geometry();
    EXPECT_EQ(w.geometry().topLeft(), screen.topLeft());
    // The offscreen screen is narrower than the window's layouts allow.
    EXPECT_EQ(w.geometry().width(), std::max(screen.width(), w.minimumSizeHint().width()));
    EXPECT_EQ(w.geometry().height(), screen.height() - 24);
}

TEST_F(MainWindowTest, ContainerTabListsLinesAndStatusTexts) {
    MainWindow& w = open();
    w.outTab->fromDate->setDate(QDate::currentDate().addDays(-60));
    w.tabs->setCurrentIndex(1);
    ClientDataSet& dy2 = rdm()->dy2;
    ClientDataSet& dy3 = rdm()->dy3;
    ASSERT_GT(dy2.recordCount(), 0);
    EXPECT_EQ(dy2.recNo(), dy2.recordCount());
    EXPECT_EQ(w.panelText(0), QStringLiteral("总记录:") + QString::number(dy2.recordCount()));
    EXPECT_EQ(w.outTab->containerGrid->columnCount(), 17);
    EXPECT_EQ(w.outTab->lineGrid->columnCount(), 13);
    // Demo default: every status on, six status items and no status condition for 全部.
    EXPECT_EQ(w.outTab->statusPicker->count(), 6);
    EXPECT_FALSE(dy2.commandText().contains(QStringLiteral("xhzt<=3")));
    const int xhzt = column(dy2, "xhzt");
    EXPECT_FALSE(dy2.displayTextAt(0, xhzt).isEmpty());
    for (dy2.first(); !dy2.eof(); dy2.next()) {
        const QString id = dy2.fieldByName(QStringLiteral("xhid")).asString();
        EXPECT_TRUE(dy3.commandText().contains(QStringLiteral("xhid=") + id));
        for (int row = 0; row < dy3.recordCount(); ++row)
            EXPECT_EQ(dy3.valueAt(row, column(dy3, "xhid")).toString(), id);
    }
    // The status list moves the date kind only.
    const QString sql = dy2.commandText();
    w.outTab->statusPicker->setCurrentIndex(2);
    EXPECT_EQ(w.outTab->dateKindPicker->currentText(), u"进场日期");
    EXPECT_EQ(dy2.commandText(), sql);

    // A search ignores the date range; an empty container list empties the line grid.
    w.outTab->containerNumberEdit->setText(QStringLiteral("NOSUCH"));
    Q_EMIT w.outTab->containerNumberEdit->returnPressed();
    EXPECT_EQ(dy2.recordCount(), 0);
    EXPECT_EQ(dy3.recordCount(), 0);
    EXPECT_EQ(dy3.commandText(), u"select * from vwcc where xhid=0");
    EXPECT_EQ(w.panelText(0), u"总记录:0");
}

TEST_F(MainWindowTest, AllStatusesOptionOffLimitsContainers) {
    execute(QStringLiteral("update sys_params set v='否' where dm='rsql_allxhzt'"));
    // The suite's server goes back to the demo's value however this test ends.
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[this] {
        if (rdm())
            execute(QStringLiteral("update sys_params set v='是' where dm='rsql_allxhzt'"));
    }};
    ASSERT_TRUE(signIn(*s_server, testing::kDemoUser, testing::kDemoPassword));
    MainWindow& w = open();
    w.outTab->fromDate->setDate(QDate::currentDate().addDays(-60));
    w.tabs->setCurrentIndex(1);
    EXPECT_EQ(w.outTab->statusPicker->count(), 4);
    ClientDataSet& dy2 = rdm()->dy2;
    EXPECT_TRUE(dy2.commandText().contains(QStringLiteral(" and xhzt<=3")));
    for (int row = 0; row < dy2.recordCount(); ++row)
        EXPECT_LE(dy2.valueAt(row, column(dy2, "xhzt")).toInt(), 3);
    w.outTab->containerNumberEdit->setText(QStringLiteral("U"));
    w.outTab->btnContainerLike->click();
    EXPECT_TRUE(dy2.commandText().contains(QStringLiteral(" and xhzt<4")));
    for (int row = 0; row < dy2.recordCount(); ++row) {
        const int status = dy2.valueAt(row, column(dy2, "xhzt")).toInt();
        EXPECT_TRUE(status >= 1 && status <= 3) << status;
    }
}

// Every plan name of a menu and its submenus.
QStringList PlanNamesOf(const QMenu* menu) {
    QStringList names;
    for (QAction* item : menu->actions().mid(2)) {
        if (item->menu())
            names << PlanNamesOf(item->menu());
        else if (!item->isSeparator())
            names << PlanNameOf(item);
    }
    return names;
}

TEST_F(MainWindowTest, PrintMenusListPlanNamesAndOpenTheDesigner) {
    MainWindow& w = open();
    const std::pair<QToolButton*, QString> menus[] = {
        {w.inTab->printButton, QStringLiteral("货代进仓列表打印")},
        {w.outTab->printButton, QStringLiteral("装箱单")}};
    for (const auto& [button, category] : menus) {
        QMenu* menu = button->menu();
        Q_EMIT menu->aboutToShow();
        Q_EMIT menu->aboutToShow(); // rebuilt, not appended to
        const QList<QAction*> items = menu->actions();
        ASSERT_GE(items.size(), 2);
        EXPECT_EQ(items[0]->text(), u"打印设计");
        EXPECT_TRUE(items[1]->isSeparator());
        QStringList names;
        for (QAction* item : items.mid(2))
            if (!item->isSeparator() && !item->menu())
                names << PlanNameOf(item);
        EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "each plan once";

        // the designer opens on the menu's category; a plan made there is listed afterwards
        const QString made = QStringLiteral("菜单里建的方案-") + category;
        EXPECT_FALSE(PlanNamesOf(menu).contains(made));
        QString opened;
        testing::MakePlanInNextDesigner(m_dialogs, made, opened);
        m_dialogs.clearCalls();
        items[0]->trigger();
        EXPECT_EQ(opened, category + u'/');
        EXPECT_EQ(messages(), QStringList{QStringLiteral("请输入新增打印方案的名称:")}); // and no message
        Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(PlanNamesOf(menu).contains(made)) << category.toStdString();
    }
    QMenu* out = w.outTab->printButton->menu();
    EXPECT_EQ(out->actions().last()->text(), u"装箱单");
    EXPECT_NE(out->actions().last()->menu(), nullptr);
}

TEST_F(MainWindowTest, DoubleClickOpensDetailHookOnlyWithRows) {
    int opened = 0;
    SetInDetailHook([&opened] { ++opened; });
    MainWindow& w = open();
    w.inTab->gridDoubleClicked();
    EXPECT_EQ(opened, 1);
    w.inTab->fromDate->setDate(QDate(2001, 1, 1));
    w.inTab->toDate->setDate(QDate(2001, 1, 1));
    w.inTab->refreshButton->click();
    w.inTab->gridDoubleClicked();
    EXPECT_EQ(opened, 1);
    SetInDetailHook(nullptr);
}

TEST_F(MainWindowTest, ClosingEndsTheSessionAndFreesTheDataModule) {
    MainWindow& w = open();
    EXPECT_GT(Session.KeepAliveTimerId, 0);
    w.close();
    EXPECT_EQ(rdm(), nullptr);
    EXPECT_EQ(Session.KeepAliveTimerId, 0);
    EXPECT_FALSE(w.inListTimer->isActive());
}

} // namespace
} // namespace qadrex
