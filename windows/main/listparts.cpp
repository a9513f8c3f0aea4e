#include "listparts.h"

#include "core/dialogs.h"
#include "dataset/clientdataset.h"
#include "mainhooks.h"
#include "protocol/errors.h"
#include "server/dataaccess.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

namespace qadrex {

void AddPlanItems(QMenu* menu, ClientDataSet& dataSet, const QString& sql,
                  const std::function<void(const QString&)>& onChosen) {
    OpenDataSet(dataSet, sql);
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
        const QString name = dataSet.fields(0).asString();
        // The caption is the plan name itself, so "&" must not turn into an access key.
        QAction* item = menu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        item->setData(name);
        QObject::connect(item, &QAction::triggered, menu, [onChosen, name] { onChosen(name); });
    }
}

QString PlanNameOf(const QAction* item) {
    return item->data().toString();
}

QToolButton* ListPrintButton(QWidget* parent, const std::function<void(QMenu*)>& rebuild) {
    auto* button = new QToolButton(parent);
    button->setText(QStringLiteral("列表打印"));
    button->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(button);
    QObject::connect(menu, &QMenu::aboutToShow, button, [menu, rebuild] {
        menu->clear();
        rebuild(menu);
    });
    button->setMenu(menu);
    return button;
}

std::optional<int> PickedForwarderId(const QComboBox* picker) {
    const QVariant id = picker->currentData();
    return id.isValid() ? std::optional<int>(id.toInt()) : std::nullopt;
}

bool RunSearch(ClientDataSet& dataSet, const QString& sql) {
    try {
        OpenDataSet(dataSet, sql);
        return true;
    } catch (const SqlError&) {
        // Lost connections still reach the reporter; only a refused statement is the search's own.
        dialogs().message(kQueryCaption, kSearchRefused, Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return false;
    }
}

void RefreshShownList(DataGrid& grid, const QString& keyField, QString& listSql,
                      const std::function<QString()>& listQuery) {
    ClientDataSet* dataSet = grid.dataSet();
    if (dataSet == nullptr)
        return;
    const bool listShown = !listSql.isEmpty() && dataSet->commandText() == listSql;
    ReloadKeepingView(grid, keyField, [&] {
        if (listShown) {
            listSql = listQuery();
            OpenDataSet(*dataSet, listSql);
        } else {
            RefreshDataSet(*dataSet);
        }
    });
}

QDateEdit* PlainDatePicker(QWidget* parent) {
    auto* picker = new QDateEdit(QDate::currentDate(), parent);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    picker->setCalendarPopup(true);
    return picker;
}

RecordNavigator::RecordNavigator(std::function<ClientDataSet*()> dataSet, QWidget* parent)
    : QWidget(parent), m_dataSet(std::move(dataSet)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    const struct {
        const char* text;
        const char* tip;
        void (RecordNavigator::*move)();
    } buttons[] = {{"|<", "第一条", &RecordNavigator::first},
                   {"<", "上一条", &RecordNavigator::prior},
                   {">", "下一条", &RecordNavigator::next},
                   {">|", "最后一条", &RecordNavigator::last}};
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(b.text));
        button->setToolTip(QString::fromUtf8(b.tip));
        connect(button, &QToolButton::clicked, this, b.move);
        layout->addWidget(button);
    }
}

ClientDataSet* RecordNavigator::openDataSet() const {
    ClientDataSet* dataSet = m_dataSet ? m_dataSet() : nullptr;
    return dataSet && dataSet->isOpen() && !dataSet->isEmpty() ? dataSet : nullptr;
}

void RecordNavigator::first() {
    if (ClientDataSet* d = openDataSet())
        d->first();
}

void RecordNavigator::prior() {
    if (ClientDataSet* d = openDataSet())
        d->prior();
}

void RecordNavigator::next() {
    if (ClientDataSet* d = openDataSet())
        d->next();
}

void RecordNavigator::last() {
    if (ClientDataSet* d = openDataSet())
        d->last();
}

} // namespace qadrex
