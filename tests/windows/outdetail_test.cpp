// The container and out-warehouse detail windows against the demo database of a real appserver.

#include "dataset/clientdataset.h"
#include "detailfixture.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "windows/detail/containerwindow.h"
#include "windows/detail/detailwindow.h"
#include "windows/detail/outlinewindow.h"
#include "windows/detail/readonlybox.h"
#include "windows/main/mainhooks.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

namespace qadrex {
namespace {

class OutDetailTest : public testing::DetailTest {
protected:
    std::unique_ptr<ContainerWindow> openContainer(int xhid) {
        OpenDataSet(rdm()->dy2, QStringLiteral("select * from vwxh where xhid=%1").arg(xhid));
        auto w = std::make_unique<ContainerWindow>();
        w->load();
        w->show();
        return w;
    }

    // Makes the line the current row of rdm.dy3, as the main window's line grid does.
    std::unique_ptr<OutLineWindow> openLine(int ccid) {
        OpenDataSet(rdm()->dy3, QStringLiteral("select * from vwcc where ccid=%1").arg(ccid));
        auto w = std::make_unique<OutLineWindow>();
        w->load();
        w->show();
        return w;
    }
};

TEST_F(OutDetailTest, StatusTextsOfTheContainerWindow) {
    const QStringList expected{QStringLiteral("临时箱"), QStringLiteral("预配箱"),
                               QStringLiteral("进场箱"), QStringLiteral("装箱确认箱"),
                               QStringLiteral("开船箱"), QStringLiteral("出场箱")};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(ContainerWindow::statusText(i), expected.at(i));
    EXPECT_EQ(ContainerWindow::statusText(6), QStringLiteral("是"));
    EXPECT_EQ(ContainerWindow::statusText(-1), QStringLiteral("是"));

    const int xhid = number(QStringLiteral("select top 1 xhid from vwxh where xhzt=4 order by xhid"));
    auto w = openContainer(xhid);
    EXPECT_EQ(w->statusLabel()->text(), QStringLiteral("开船箱"));
    w->close();
}

TEST_F(OutDetailTest, ContainerFieldsListsAndPickers) {
    const int xhid =
        number(QStringLiteral("select top 1 xhid from vwxh where jcrq is not null order by xhid"));
    auto w = openContainer(xhid);
    ClientDataSet& ds = rdm()->dt4;
    OpenDataSet(ds, QStringLiteral("select * from vwxh where xhid=%1").arg(xhid));
    EXPECT_EQ(w->xhid(), xhid);
    for (const char* key : {"hd",     "tdh", "xh", "xx", "xs", "ywm", "hc", "khrq", "xz", "fh", "lf",
                            "sbjjdh", "cd",  "ch", "pz", "q",  "w",   "l",  "c",    "js", "tj", "mz"}) {
        const QString k = QString::fromLatin1(key);
        EXPECT_EQ(w->fields().text(k), ds.fieldByName(k).asString()) << key;
    }
    for (const char* key : {"xhlb", "hhx", "mtdm", "jczt", "cczt"}) {
        const QString k = QString::fromLatin1(key);
        const auto* list = qobject_cast<QComboBox*>(w->fields().widget(k));
        ASSERT_NE(list, nullptr) << key;
        const QString text = ds.fieldByName(k).asString();
        // The item equal to the column's text, or none.
        EXPECT_EQ(list->currentText(), list->findText(text) >= 0 ? text : QString()) << key;
    }
    EXPECT_EQ(w->fields().text(QStringLiteral("sfjg")), ds.fieldByName(QStringLiteral("sfjg")).asBoolean()
                                                            ? QStringLiteral("是")
                                                            : QStringLiteral("否"));
    auto* jcrq = qobject_cast<QDateEdit*>(w->fields().widget(QStringLiteral("jcrq")));
    ASSERT_NE(jcrq, nullptr);
    EXPECT_FALSE(jcrq->isEnabled());
    EXPECT_EQ(jcrq->date(), ds.fieldByName(QStringLiteral("jcrq")).asDateTime().date());
    EXPECT_EQ(w->warehouseList()->count(), 0);
    EXPECT_FALSE(w->fields().widget(QStringLiteral("mtdm"))->isEnabled());

    // The lists cannot be typed into.
    auto* state = qobject_cast<QComboBox*>(w->fields().widget(QStringLiteral("jczt")));
    const int before = state->currentIndex();
    state->setFocus();
    QTest::keyClick(state, Qt::Key_Down);
    QTest::keyClick(state, Qt::Key_K);
    EXPECT_EQ(state->currentIndex(), before);
    // Nor does the mouse wheel change them.
    QWheelEvent wheel(QPointF(5, 5), state->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(state, &wheel);
    EXPECT_EQ(state->currentIndex(), before);
    w->close();
}

TEST_F(OutDetailTest, ContainerThatHasNotLeftShowsAnEmptyDate) {
    const int xhid = number(QStringLiteral("select top 1 xhid from vwxh where ccrq is null order by xhid"));
    ASSERT_GT(xhid, 0) << "the demo data holds containers that have not left";
    auto w = openContainer(xhid);
    auto* ccrq = qobject_cast<QDateEdit*>(w->fields().widget(QStringLiteral("ccrq")));
    ASSERT_NE(ccrq, nullptr);
    EXPECT_EQ(ccrq->text().trimmed(), QString());
    EXPECT_EQ(w->fields().text(QStringLiteral("ccrq")), QString());
    w->close();
}

TEST_F(OutDetailTest, QuayCodeOutsideTheListShowsNothing) {
    const int xhid = number(QStringLiteral("select top 1 xhid from vwxh order by xhid"));
    execute(QStringLiteral("update xh set mtdm='NBCT' where xhid=%1").arg(xhid));
    auto w = openContainer(xhid);
    EXPECT_EQ(w->fields().text(QStringLiteral("mtdm")), QString());
    EXPECT_EQ(qobject_cast<QComboBox*>(w->fields().widget(QStringLiteral("mtdm")))->currentIndex(), -1);
    w->close();
}

TEST_F(OutDetailTest, LinesOfDifferentRecordsShowTheirOwnInGroups) {
    const int xhid = number(QStringLiteral(
        "select top 1 xhid from vwcc group by xhid having count(distinct zyh)>1 order by xhid"));
    const QStringList lines =
        column(QStringLiteral("select ccid from vwcc where xhid=%1 order by x").arg(xhid));
    ASSERT_GE(lines.size(), 2);
    QStringList numbers;
    for (const QString& ccid : lines) {
        auto w = openLine(ccid.toInt());
        ClientDataSet& line = rdm()->dt3; // dt4 serves the test's own lookups
        OpenDataSet(line, QStringLiteral("select * from vwcc where ccid=%1").arg(ccid));
        const QString zyh = line.fieldByName(QStringLiteral("zyh")).asString();
        const QStringList record = column(QStringLiteral("select jcbh from vwjc where zyh='%1'").arg(zyh));
        ASSERT_FALSE(record.isEmpty());
        EXPECT_EQ(w->inRecord().text(QStringLiteral("zyh")), zyh);
        EXPECT_EQ(w->inRecord().text(QStringLiteral("jcbh")), record.first());
        EXPECT_EQ(w->inRecord().text(QStringLiteral("wybh")),
                  line.fieldByName(QStringLiteral("wybh")).asString());
        EXPECT_EQ(w->line().text(QStringLiteral("js")), line.fieldByName(QStringLiteral("js")).asString());
        EXPECT_EQ(w->line().text(QStringLiteral("out")), line.fieldByName(QStringLiteral("out")).asString());
        EXPECT_EQ(w->line().text(QStringLiteral("mt")), line.fieldByName(QStringLiteral("mt")).asString());
        EXPECT_EQ(w->container().text(QStringLiteral("xh")),
                  column(QStringLiteral("select xh from vwxh where xhid=%1").arg(xhid)).first());
        numbers << w->inRecord().text(QStringLiteral("jcbh"));
        w->close();
    }
    numbers.removeDuplicates();
    EXPECT_GE(numbers.size(), 2);
}

TEST_F(OutDetailTest, LineWhoseWybhDiffersFromItsRecordShowsTheLines) {
    const int ccid = number(QStringLiteral("select top 1 ccid from vwcc order by ccid"));
    execute(QStringLiteral("update cc set wybh='LINE-WY-1' where ccid=%1").arg(ccid));
    auto w = openLine(ccid);
    EXPECT_EQ(w->inRecord().text(QStringLiteral("wybh")), QStringLiteral("LINE-WY-1"));
    w->close();
}

TEST_F(OutDetailTest, MissingContainerAndRecordLeaveTheirGroupsEmpty) {
    const int ccid = number(QStringLiteral("select top 1 ccid from vwcc order by ccid"));
    OpenDataSet(rdm()->dy3, QStringLiteral("select * from vwcc where ccid=%1").arg(ccid));
    // A line whose container and record are gone: the view row is kept, its keys point nowhere.
    rdm()->dy3.edit();
    rdm()->dy3.setFieldValue(QStringLiteral("xhid"), -5);
    rdm()->dy3.setFieldValue(QStringLiteral("zyh"), QStringLiteral("NO'SUCH"));
    rdm()->dy3.post();
    OutLineWindow w;
    w.load();
    for (const QString& key : w.container().keys())
        EXPECT_TRUE(w.container().text(key).isEmpty()) << key.toStdString();
    EXPECT_TRUE(w.inRecord().text(QStringLiteral("jcbh")).isEmpty());
    EXPECT_EQ(w.inRecord().text(QStringLiteral("zyh")), QStringLiteral("NO'SUCH"));
}

TEST_F(OutDetailTest, MainWindowDoubleClicksOpenTheDetailWindows) {
    OpenDataSet(rdm()->dy1, QStringLiteral("select top 1 * from vwjc2 order by jcid"));
    OpenDataSet(rdm()->dy2, QStringLiteral("select top 1 * from vwxh order by xhid"));
    OpenDataSet(rdm()->dy3, QStringLiteral("select top 1 * from vwcc order by ccid"));
    InstallDetailWindows();
    QStringList titles;
    for (void (*hook)() : {&ShowInDetail, &ShowContainerDetail, &ShowOutDetail}) {
        // Closes the modal window as soon as it runs its event loop.
        QTimer::singleShot(0, [&titles] {
            QWidget* window = QApplication::activeModalWidget();
            ASSERT_NE(window, nullptr);
            titles << window->windowTitle();
            window->close();
        });
        hook();
    }
    SetInDetailHook(nullptr);
    SetContainerDetailHook(nullptr);
    SetOutDetailHook(nullptr);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("进仓信息"), QStringLiteral("箱号信息"),
                                   QStringLiteral("出仓信息")}));
}

} // namespace
} // namespace qadrex
