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
#include "widgets/fontscale.h"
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

QDate daysBack(const QDate& today, const QString& days) {
    return IsInteger(days) ? today.addDays(-days.trimmed().toLongLong()) : today;
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("mainWindow"));
    inListTimer = new RefreshTimer(this);
    outListTimer = new RefreshTimer(this);

    tabs = new QTabWidget(this);
    forwarderPicker = new QComboBox(this);
    forwarderLabel = new QLabel(QStringLiteral(" 贷代"), this);
    inTab = new InTab(forwarderPicker, tabs);
    outTab = new OutTab(forwarderPicker, tabs);
    settingsTab =
        new SettingsTab({inListTimer, outListTimer, inTab->autoRefreshBox, outTab->autoRefreshBox}, tabs);
    tabs->addTab(inTab, QStringLiteral("进仓"));
    tabs->addTab(outTab, QStringLiteral("出仓"));
    tabs->addTab(settingsTab, QStringLiteral("设置"));

    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    const int widths[] = {100, 420, 150};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setMinimumWidth(ScaledPixels(widths[i], m_panels[i]));
        statusBar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tabs, 1);
    layout->addWidget(statusBar);
    // The picker floats over the tab strip, at its right end.
    forwarderLabel->raise();
    forwarderPicker->raise();
    forwarderPicker->setMinimumWidth(ScaledPixels(220, forwarderPicker));

    connect(inTab, &InTab::recordCountShown, m_panels[0], &QLabel::setText);
    connect(inTab, &InTab::totalsShown, m_panels[1], &QLabel::setText);
    connect(outTab, &OutTab::recordCountShown, m_panels[0], &QLabel::setText);
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::tabChanged);
    connect(inTab->autoRefreshBox, &QCheckBox::toggled, inListTimer, &RefreshTimer::setActive);
    connect(outTab->autoRefreshBox, &QCheckBox::toggled, outListTimer, &RefreshTimer::setActive);
    connect(inListTimer, &RefreshTimer::timeout, this, &MainWindow::refreshInList);
    connect(outListTimer, &RefreshTimer::timeout, this, &MainWindow::refreshOutList);

    InstallHelpKey(this, QStringLiteral("frmjc"));
    attachHandlers();
    // The periodic keep-alive only queues KeepAlive onto this thread when it fires.
    StartKeepAliveTimer([] { KeepAlive(); });
}

MainWindow::~MainWindow() {
    FormClose();
}

void MainWindow::attachHandlers() {
    DataModule* module = rdm();
    if (!module)
        return;
    module->dy1.setAfterOpen([this](ClientDataSet& d) { inTab->ShowInTotals(d); });
    module->dy2.setAfterOpen([this](ClientDataSet& d) { outTab->AfterOutListOpen(d); });
    module->dy2.setAfterScroll([this](ClientDataSet& d) { outTab->LoadContainerLines(d); });
}

QString MainWindow::panelText(int panel) const {
    return m_panels[panel]->text();
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MainWindow::FormShow() {
    setWindowState(windowState() | Qt::WindowMaximized);
    outTab->setAllStatuses(AllContainerStatusesOn(SysParams.valueOf(kAllContainerStatusesParam)));

    forwarderPicker->clear();
    // Each name carries its forwarder's id: the lists filter by the id, not by the name.
    for (qsizetype i = 0; i < Session.ForwarderNames.size() && i < Session.ForwarderIds.size(); ++i)
        forwarderPicker->addItem(Session.ForwarderNames[i], Session.ForwarderIds[i]);
    forwarderPicker->addItem(kAllForwarders);
    forwarderPicker->setCurrentIndex(forwarderPicker->count() - 1);

    setWindowTitle(QStringLiteral("凯特拉仓储互联网查询客户端(") + FormatVersion(Session.FileVersion) +
                   QStringLiteral(")  货代:") + Session.ForwarderName + QStringLiteral("  仓库:") +
                   Session.Warehouse);
    m_panels[0]->setText(QStringLiteral("总记录:0"));
    m_panels[2]->setText(kVendorLine);

    settingsTab->LoadMainSettings();

    const QDate today = m_today();
    m_rangeDay = today;
    inTab->fromDate->setDate(daysBack(today, Session.InDaysBack));
    inTab->toDate->setDate(today);
    outTab->fromDate->setDate(daysBack(today, Session.OutDaysBack));
    outTab->toDate->setDate(today);

    inTab->searches->showFirstTab();
    outTab->searchTabs->setCurrentIndex(0);
    inTab->createColumns();
    outTab->createColumns();

    tabs->blockSignals(true);
    tabs->setCurrentIndex(InTabIndex);
    tabs->blockSignals(false);
    tabChanged();
}

void MainWindow::tabChanged() {
    followTheDay();
    const int tab = tabs->currentIndex();
    forwarderLabel->setVisible(tab != SettingsTabIndex);
    forwarderPicker->setVisible(tab != SettingsTabIndex);
    if (tab == InTabIndex) {
        inTab->QueryInList();
        inTab->autoRefreshBox->setEnabled(settingsTab->inAutoRefreshBox->isChecked());
    } else if (tab == OutTabIndex) {
        outTab->QueryOutList();
        const bool enabled = settingsTab->outAutoRefreshBox->isChecked();
        outTab->autoRefreshBox->setEnabled(enabled);
        if (!enabled)
            outTab->autoRefreshBox->setChecked(false);
    }
}

void MainWindow::setClock(std::function<QDate()> today) {
    m_today = std::move(today);
}

void MainWindow::followTheDay() {
    const QDate today = m_today();
    if (!m_rangeDay.isValid() || today == m_rangeDay)
        return;
    // A range that ends on the day it was set for moves on with the calendar; one the user moved
    // elsewhere stays where it is.
    const qint64 days = m_rangeDay.daysTo(today);
    for (const auto& [from, to] :
         {std::pair{inTab->fromDate, inTab->toDate}, std::pair{outTab->fromDate, outTab->toDate}}) {
        if (to->date() == m_rangeDay) {
            from->setDate(from->date().addDays(days));
            to->setDate(today);
        }
    }
    m_rangeDay = today;
}

void MainWindow::refreshInList() {
    followTheDay();
    // The hidden list is queried when its tab is entered; loading it now would only hold up the
    // tab the user works in.
    if (tabs->currentIndex() != InTabIndex)
        return;
    if (DataModule* module = rdm(); module && module->dy1.isOpen())
        inTab->refreshShown();
}

void MainWindow::refreshOutList() {
    followTheDay();
    if (tabs->currentIndex() != OutTabIndex)
        return;
    if (DataModule* module = rdm(); module && module->dy2.isOpen())
        outTab->refreshShown();
}

void MainWindow::changeEvent(QEvent* event) {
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

void MainWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placeForwarderPicker();
}

void MainWindow::placeForwarderPicker() {
    const int h = tabs->tabBar()->sizeHint().height();
    const QSize box = forwarderPicker->sizeHint().expandedTo(forwarderPicker->minimumSize());
    const int x = width() - box.width() - 8;
    forwarderPicker->setGeometry(x, 0, box.width(), std::max(h, box.height()));
    const QSize label = forwarderLabel->sizeHint();
    forwarderLabel->setGeometry(x - label.width() - 4, 0, label.width(), std::max(h, label.height()));
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    // Escape does not close the main window.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::done(int result) {
    FormClose();
    QDialog::done(result);
}

void MainWindow::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    inListTimer->stop();
    outListTimer->stop();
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
        for (DataGrid* grid : {inTab->recordGrid, outTab->containerGrid, outTab->lineGrid})
            grid->setDataSet(nullptr);
        EndSession();
        FreeRdm();
    }
}

} // namespace qadrex
