#include "mainwindow.h"

#include "core/checks.h"
#include "core/session.h"
#include "core/text.h"
#include "insearchtabs.h"
#include "intab.h"
#include "outtab.h"
#include "refreshtimer.h"
#include "server/dataaccess.h"
#include "server/rdm.h"
#include "settingstab.h"
#include "widgets/helpkey.h"
#include "windows/grid/datagrid.h"
#include "windows/queries/outlistqueries.h"
#include "windows/queries/sqltext.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

namespace qadrex {

namespace {

enum Tab { InTabIndex, OutTabIndex, SettingsTabIndex };

QDate daysBack(const QString& days) {
    const QDate today = QDate::currentDate();
    return IsInteger(days) ? today.addDays(-days.trimmed().toLongLong()) : today;
}

} // namespace

Tfrmjc::Tfrmjc(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("frmjc"));
    Timer1 = new RefreshTimer(this);
    Timer2 = new RefreshTimer(this);

    PageControl1 = new QTabWidget(this);
    ComboBox6 = new QComboBox(this);
    Label6 = new QLabel(QStringLiteral(" 贷代"), this);
    inTab = new TInTab(ComboBox6, PageControl1);
    outTab = new TOutTab(ComboBox6, PageControl1);
    settingsTab = new TSettingsTab({Timer1, Timer2, inTab->CheckBox1, outTab->CheckBox2}, PageControl1);
    PageControl1->addTab(inTab, QStringLiteral("进仓"));
    PageControl1->addTab(outTab, QStringLiteral("出仓"));
    PageControl1->addTab(settingsTab, QStringLiteral("设置"));

    stb = new QStatusBar(this);
    stb->setSizeGripEnabled(false);
    const int widths[] = {100, 420, 150};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setMinimumWidth(widths[i]);
        stb->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(PageControl1, 1);
    layout->addWidget(stb);
    // The picker floats over the tab strip, at its right end.
    Label6->raise();
    ComboBox6->raise();
    ComboBox6->setMinimumWidth(220);

    connect(inTab, &TInTab::recordCountShown, m_panels[0], &QLabel::setText);
    connect(inTab, &TInTab::totalsShown, m_panels[1], &QLabel::setText);
    connect(outTab, &TOutTab::recordCountShown, m_panels[0], &QLabel::setText);
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tfrmjc::PageControl1Change);
    connect(inTab->CheckBox1, &QCheckBox::toggled, Timer1, &RefreshTimer::setActive);
    connect(outTab->CheckBox2, &QCheckBox::toggled, Timer2, &RefreshTimer::setActive);
    connect(Timer1, &RefreshTimer::timeout, this, &Tfrmjc::Timer1Timer);
    connect(Timer2, &RefreshTimer::timeout, this, &Tfrmjc::Timer2Timer);

    InstallHelpKey(this, QStringLiteral("frmjc"));
    attachHandlers();
    // The periodic keep-alive only queues KeepAlive onto this thread when it fires.
    StartKeepAliveTimer([] { KeepAlive(); });
}

Tfrmjc::~Tfrmjc() {
    FormClose();
}

void Tfrmjc::attachHandlers() {
    DataModule* module = rdm();
    if (!module)
        return;
    module->dy1.setAfterOpen([this](ClientDataSet& d) { inTab->ShowInTotals(d); });
    module->dy2.setAfterOpen([this](ClientDataSet& d) { outTab->AfterOutListOpen(d); });
    module->dy2.setAfterScroll([this](ClientDataSet& d) { outTab->LoadContainerLines(d); });
}

QString Tfrmjc::panelText(int panel) const {
    return m_panels[panel]->text();
}

void Tfrmjc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfrmjc::FormShow() {
    setWindowState(windowState() | Qt::WindowMaximized);
    outTab->setAllStatuses(AllContainerStatusesOn(SysParams.valueOf(kAllContainerStatusesParam)));

    ComboBox6->clear();
    ComboBox6->addItems(Session.ForwarderNames);
    ComboBox6->addItem(kAllForwarders);
    ComboBox6->setCurrentIndex(ComboBox6->count() - 1);

    setWindowTitle(QStringLiteral("凯特拉仓储互联网查询客户端(") + FormatVersion(Session.FileVersion) +
                   QStringLiteral(")  货代:") + Session.ForwarderName + QStringLiteral("  仓库:") +
                   Session.Warehouse);
    m_panels[0]->setText(QStringLiteral("总记录:0"));
    m_panels[2]->setText(kVendorLine);

    settingsTab->LoadMainSettings();

    const QDate today = QDate::currentDate();
    inTab->dtp1->setDate(daysBack(Session.InDaysBack));
    inTab->dtp2->setDate(today);
    outTab->dtp3->setDate(daysBack(Session.OutDaysBack));
    outTab->dtp4->setDate(today);

    inTab->searches->showFirstTab();
    outTab->PageControl3->setCurrentIndex(0);
    inTab->createColumns();
    outTab->createColumns();

    PageControl1->blockSignals(true);
    PageControl1->setCurrentIndex(InTabIndex);
    PageControl1->blockSignals(false);
    PageControl1Change();
}

void Tfrmjc::PageControl1Change() {
    const int tab = PageControl1->currentIndex();
    Label6->setVisible(tab != SettingsTabIndex);
    ComboBox6->setVisible(tab != SettingsTabIndex);
    if (tab == InTabIndex) {
        inTab->QueryInList();
        inTab->CheckBox1->setEnabled(settingsTab->CheckBox3->isChecked());
    } else if (tab == OutTabIndex) {
        outTab->QueryOutList();
        const bool enabled = settingsTab->CheckBox4->isChecked();
        outTab->CheckBox2->setEnabled(enabled);
        if (!enabled)
            outTab->CheckBox2->setChecked(false);
    }
}

void Tfrmjc::Timer1Timer() {
    if (DataModule* module = rdm(); module && module->dy1.isOpen())
        RefreshDataSet(module->dy1);
}

void Tfrmjc::Timer2Timer() {
    if (DataModule* module = rdm(); module && module->dy2.isOpen())
        RefreshDataSet(module->dy2);
}

void Tfrmjc::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
    if (isMinimized()) {
        // Minimising the main window minimises the whole program.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && w->isVisible() && !w->isMinimized())
                w->showMinimized();
    } else if (windowState() == Qt::WindowNoState && (old & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        if (const QScreen* s = screen()) {
            const QRect r = s->geometry();
            setGeometry(r.left(), r.top(), r.width(), r.height() - 24);
        }
    }
}

void Tfrmjc::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeForwarderPicker();
}

void Tfrmjc::placeForwarderPicker() {
    const int h = PageControl1->tabBar()->sizeHint().height();
    const QSize box = ComboBox6->sizeHint().expandedTo(ComboBox6->minimumSize());
    const int x = width() - box.width() - 8;
    ComboBox6->setGeometry(x, 0, box.width(), std::max(h, box.height()));
    const QSize label = Label6->sizeHint();
    Label6->setGeometry(x - label.width() - 4, 0, label.width(), std::max(h, label.height()));
}

void Tfrmjc::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the main window.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrmjc::done(int result) {
    FormClose();
    QDialog::done(result);
}

void Tfrmjc::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    Timer1->stop();
    Timer2->stop();
    if (Session.KeepAliveTimerId > 0)
        StopKeepAliveTimer();
    if (DataModule* module = rdm()) {
        module->dy1.setAfterOpen(nullptr);
        module->dy2.setAfterOpen(nullptr);
        module->dy2.setAfterScroll(nullptr);
        for (const auto& [dataSet, field] : {std::pair{&module->dy1, QStringLiteral("bzcc")},
                                             std::pair{&module->dy2, QStringLiteral("xhzt")}})
            if (const auto f = dataSet->findField(field); f && f->hasOnGetText())
                f->setOnGetText(nullptr);
        // The grids let go of the datasets before the data module frees them.
        for (DataGrid* grid : {inTab->DBGrid1, outTab->DBGrid2, outTab->DBGrid3})
            grid->setDataSet(nullptr);
        EndSession();
        FreeRdm();
    }
}

} // namespace qadrex
