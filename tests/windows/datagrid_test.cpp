#include "core/scripteddialogs.h"
#include "core/system.h"
#include "dataset/clientdataset.h"
#include "printers.h"
#include "widgets/fontscale.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace qadrex {
namespace {

using protocol::FieldDef;
using protocol::FieldType;

const QColor kPreAllocated(211, 232, 250);

// Query order: b-2, A-1, a-1, C-3.
void FillPallets(ClientDataSet& dataSet) {
    dataSet.createDataSet({FieldDef{"hh", FieldType::String, 20}, FieldDef{"js", FieldType::Integer},
                           FieldDef{"mz", FieldType::Float}, FieldDef{"jcqr", FieldType::Boolean},
                           FieldDef{"rq", FieldType::DateTime}});
    struct Row {
        const char* hh;
        int js;
        double mz;
        bool jcqr;
    };
    const Row rows[] = {
        {"b-2", 5, 1.25, true}, {"A-1", 3, 2.5, false}, {"a-1", 5, 0.1234567, true}, {"C-3", 1, 10, true}};
    int day = 1;
    for (const Row& row : rows) {
        dataSet.append();
        dataSet.setFieldValue("hh", QString::fromUtf8(row.hh));
        dataSet.setFieldValue("js", row.js);
        dataSet.setFieldValue("mz", row.mz);
        dataSet.setFieldValue("jcqr", row.jcqr);
        dataSet.setFieldValue("rq", QDateTime(QDate(2024, 3, day++), QTime(8, 30)));
        dataSet.post();
    }
    dataSet.first();
}

// Mouse events sent straight to a widget: QTest's clicks go through the platform's double-click
// detection, which turns a click at the place of a previous test's click into a double click.
void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at) {
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillPallets(m_dataSet);
        AddGridColumn(m_grid, "货号", "hh", "", true, FooterKind::Sum, 80);
        AddGridColumn(m_grid, "件数", "js", "", true, FooterKind::Int, 50);
        AddGridColumn(m_grid, "毛重", "mz", "", true, FooterKind::Num, 60);
        AddGridColumn(m_grid, "日期", "rq", "yyyy-mm-dd hh:nn", false, FooterKind::None, 120);
        AddGridColumn(m_grid, "无字段", "nosuch", "", true, FooterKind::None, 40);
        m_grid.setDataSet(&m_dataSet);
        m_grid.resize(600, 300);
        m_grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_grid));
    }

    void clickTitle(int column) {
        QHeaderView* header = m_grid.view()->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        SendMouse(header->viewport(), QEvent::MouseButtonPress, at);
        SendMouse(header->viewport(), QEvent::MouseButtonRelease, at);
    }

    QStringList shownColumn(int column) const {
        QStringList texts;
        const QAbstractItemModel* model = m_grid.view()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->index(row, column).data().toString());
        }
        return texts;
    }

    QStringList titles() const {
        QStringList texts;
        for (int column = 0; column < m_grid.columnCount(); ++column) {
            texts.append(m_grid.view()->model()->headerData(column, Qt::Horizontal).toString());
        }
        return texts;
    }

    ClientDataSet m_dataSet;
    DataGrid m_grid;
};

TEST_F(DataGridTest, TitleClicksKeepMarkersInMarkingOrderAndSortCaseInsensitive) {
    QAbstractItemModelTester tester(m_grid.view()->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy clicked(&m_grid, &DataGrid::titleClicked);
    clickTitle(1); // 件数 ascending
    clickTitle(1); // 件数 turned over: descending
    clickTitle(0); // 货号 ascending
    using Marks = QList<DataGrid::MarkedColumn>;
    EXPECT_EQ(m_grid.sortMarkers(), (Marks{{1, SortMarker::Descending}, {0, SortMarker::Ascending}}));
    EXPECT_EQ(titles(), QStringList({"货号 ▲2", "件数 ▼1", "毛重", "日期", "无字段"}));
    ASSERT_EQ(m_dataSet.indexDefs().size(), 1);
    EXPECT_EQ(m_dataSet.indexDefs().first(), (IndexDef{"abc", "js;hh", "js", true}));
    EXPECT_EQ(m_dataSet.indexName(), "abc");
    // js 5, 5, 3, 1; equal pieces by article number, ignoring case.
    EXPECT_EQ(shownColumn(0), QStringList({"a-1", "b-2", "A-1", "C-3"}));
    EXPECT_EQ(clicked.count(), 3);

    // The first marker keeps its place when 毛重 is added after it.
    clickTitle(2);
    EXPECT_EQ(m_dataSet.indexDefs().first().fields, "js;hh;mz");
    EXPECT_EQ(m_dataSet.indexDefs().first().descFields, "js");
}

TEST_F(DataGridTest, RemovingAllMarkersRestoresQueryOrder) {
    clickTitle(0);
    clickTitle(1);
    clickTitle(1);
    EXPECT_EQ(shownColumn(0), QStringList({"a-1", "A-1", "b-2", "C-3"}));
    m_dataSet.setRecNo(3);
    // A third click takes a title's marker away.
    clickTitle(0);
    clickTitle(0);
    clickTitle(1);
    EXPECT_TRUE(m_grid.sortMarkers().isEmpty());
    EXPECT_EQ(titles(), QStringList({"货号", "件数", "毛重", "日期", "无字段"}));
    EXPECT_EQ(shownColumn(0), QStringList({"b-2", "A-1", "a-1", "C-3"}));
    EXPECT_FALSE(m_dataSet.hasIndex("abc"));
    EXPECT_EQ(m_dataSet.indexName(), "");
}

TEST_F(DataGridTest, SortingClearsAMultiRowSelection) {
    m_grid.setMultiSelect(true);
    QItemSelectionModel* selection = m_grid.view()->selectionModel();
    const QAbstractItemModel* model = m_grid.view()->model();
    selection->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->select(model->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_EQ(m_grid.selectedRows(), QList<int>({0, 2}));
    clickTitle(1);
    EXPECT_TRUE(m_grid.selectedRows().isEmpty());
}

TEST_F(DataGridTest, UnboundTitleDoesNothingAndReloadDropsMarkers) {
    clickTitle(4);
    EXPECT_TRUE(m_grid.sortMarkers().isEmpty());
    EXPECT_TRUE(m_dataSet.indexDefs().isEmpty());
    clickTitle(3); // no title button
    EXPECT_TRUE(m_grid.sortMarkers().isEmpty());

    clickTitle(0);
    ASSERT_EQ(m_grid.sortMarkers().size(), 1);
    FillPallets(m_dataSet); // filled again by a query: the local sort is gone
    EXPECT_TRUE(m_grid.sortMarkers().isEmpty());
    EXPECT_EQ(titles().first(), "货号");
    EXPECT_EQ(shownColumn(0), QStringList({"b-2", "A-1", "a-1", "C-3"}));
}

TEST_F(DataGridTest, AddGridColumnAppliesFooterKinds) {
    struct Case {
        int column;
        Qt::Alignment alignment;
        const char* value;
        const char* format;
    };
    const Case cases[] = {
        {0, Qt::AlignHCenter, "[]", "合计[0]"}, {1, {}, "0", ""}, {2, {}, "0", "0.######"}, {3, {}, "", ""}};
    for (const Case& c : cases) {
        const GridColumn& column = m_grid.column(c.column);
        EXPECT_EQ(column.footerAlignment, c.alignment) << c.column;
        EXPECT_EQ(column.footerValue, QString::fromUtf8(c.value)) << c.column;
        EXPECT_EQ(column.footerDisplayFormat, QString::fromUtf8(c.format)) << c.column;
    }
    EXPECT_EQ(m_grid.column(3).displayFormat, "yyyy-mm-dd hh:nn");
    EXPECT_TRUE(m_grid.column(0).titleButton);
    EXPECT_FALSE(m_grid.column(3).titleButton);
    // Designed widths grow with the grid's font.
    EXPECT_EQ(m_grid.view()->horizontalHeader()->sectionSize(0), ScaledPixels(80, &m_grid));
    EXPECT_EQ(m_grid.view()->horizontalHeader()->sectionSize(3), ScaledPixels(120, &m_grid));
}

TEST(DataGridWidthTest, NarrowColumnsGrowToTheirValuesButNotPastTheUsersWidth) {
    ClientDataSet dataSet;
    dataSet.createDataSet({FieldDef{"xh", FieldType::String, 20}, FieldDef{"rq", FieldType::DateTime},
                           FieldDef{"bz", FieldType::String, 200}});
    DataGrid grid;
    AddGridColumn(grid, "箱号", "xh", "", true, FooterKind::None, 45);
    AddGridColumn(grid, "装箱日期", "rq", "", true, FooterKind::None, 20);
    AddGridColumn(grid, "备注", "bz", "", true, FooterKind::None, 20);
    grid.setDataSet(&dataSet);
    grid.resize(900, 300);
    grid.show();
    QHeaderView* titles = grid.view()->horizontalHeader();
    titles->resizeSection(1, 40); // the user's own width
    const int designed = titles->sectionSize(0);
    // A reload with long values: the untouched columns widen to show them, at most threefold.
    ClientDataSet loaded;
    loaded.createDataSet({FieldDef{"xh", FieldType::String, 20}, FieldDef{"rq", FieldType::DateTime},
                          FieldDef{"bz", FieldType::String, 200}});
    loaded.append();
    loaded.setFieldValue("xh", QStringLiteral("EGHU3015017"));
    loaded.setFieldValue("rq", QDateTime(QDate(2026, 12, 13), QTime(14, 30)));
    loaded.setFieldValue("bz", QString(200, QLatin1Char('W')));
    loaded.post();
    dataSet.copyDataFrom(loaded);
    const QFontMetrics metrics = grid.view()->fontMetrics();
    EXPECT_GE(titles->sectionSize(0), metrics.horizontalAdvance(QStringLiteral("EGHU3015017")));
    EXPECT_GT(titles->sectionSize(0), designed);
    EXPECT_EQ(titles->sectionSize(1), 40);
    EXPECT_EQ(titles->sectionSize(2), 3 * ScaledPixels(20, &grid));
}

TEST_F(DataGridTest, FootersCountSumAndShowSixDecimals) {
    const QStringList names{"hh", "js", "mz"};
    const QList<Aggregate> operations{Aggregate::Count, Aggregate::Sum, Aggregate::Sum};
    ComputeGridFooters(m_grid, names, operations);
    EXPECT_EQ(m_grid.footerText(0), "[]"); // no footer row: nothing computed

    m_grid.setFooterRowCount(1);
    m_dataSet.setRecNo(3);
    ComputeGridFooters(m_grid, names, operations);
    EXPECT_EQ(m_grid.footerText(0), "合计[4]");
    EXPECT_EQ(m_grid.footerText(1), "14");
    EXPECT_EQ(m_grid.footerText(2), "13.873457");
    EXPECT_EQ(m_grid.footerText(3), "");
    EXPECT_EQ(m_dataSet.recNo(), 3);

    m_dataSet.createDataSet(m_dataSet.fieldDefs());
    ComputeGridFooters(m_grid, names, operations);
    EXPECT_EQ(m_grid.footerText(0), "合计[0]");
    EXPECT_EQ(m_grid.footerText(1), "0");
    EXPECT_EQ(m_grid.footerText(2), "0");
}

TEST_F(DataGridTest, ShowsFormatsRowColoursAndIndicator) {
    EXPECT_EQ(shownColumn(3),
              QStringList({"2024-03-01 08:30", "2024-03-02 08:30", "2024-03-03 08:30", "2024-03-04 08:30"}));
    m_grid.setRowColorHook([this](int row) -> std::optional<QColor> {
        if (!m_dataSet.valueAt(row, m_dataSet.fieldIndex("jcqr")).toBool()) {
            return kPreAllocated;
        }
        return std::nullopt;
    });
    const QAbstractItemModel* model = m_grid.view()->model();
    EXPECT_EQ(model->index(1, 2).data(Qt::BackgroundRole).value<QBrush>().color(), kPreAllocated);
    EXPECT_FALSE(model->index(0, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model->flags(model->index(0, 0)).testFlag(Qt::ItemIsEditable));

    m_dataSet.setRecNo(3);
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), "▶");
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "");
    EXPECT_EQ(m_grid.view()->currentIndex().row(), 2);
    // Moving in the grid moves the dataset.
    m_grid.view()->setCurrentIndex(model->index(1, 0));
    EXPECT_EQ(m_dataSet.recNo(), 2);
}

TEST_F(DataGridTest, FindMovesToTheNextMatchOrSaysNotFound) {
    ScriptedDialogs scripted;
    ScopedDialogs scope(scripted);
    m_grid.view()->setFocus();
    scripted.pushInput(QStringLiteral("c-3"));
    QTest::keyClick(m_grid.view(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(m_dataSet.recNo(), 4);
    ASSERT_EQ(scripted.calls().size(), 1);
    EXPECT_EQ(scripted.calls().first().kind, DialogCall::Kind::InputBox);
    EXPECT_EQ(scripted.calls().first().caption, "查找");

    scripted.clearCalls();
    scripted.pushInput(QStringLiteral("zzz"));
    QTest::keyClick(m_grid.view(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_EQ(scripted.calls().size(), 2);
    const DialogCall& notFound = scripted.calls().at(1);
    EXPECT_EQ(notFound.caption, ApplicationTitle());
    EXPECT_EQ(notFound.text, "没有找到\"zzz\"!");
    EXPECT_EQ(notFound.icon, Dialogs::Icon::Information);
    EXPECT_EQ(m_dataSet.recNo(), 4);

    // Searching wraps around to the top.
    EXPECT_TRUE(m_grid.findNext(QStringLiteral("b-2")));
    EXPECT_EQ(m_dataSet.recNo(), 1);
}

TEST_F(DataGridTest, DoubleClickReportsTheRow) {
    QSignalSpy spy(&m_grid, &DataGrid::doubleClicked);

    const QRect cell = m_grid.view()->visualRect(m_grid.view()->model()->index(2, 0));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        SendMouse(m_grid.view()->viewport(), type, cell.center());
    }
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().toInt(), 2);
}

} // namespace
} // namespace qadrex
