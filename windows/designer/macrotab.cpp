#include "macrotab.h"

#include "core/dialogs.h"
#include "designertabshost.h"
#include "refreshlistrow.h"
#include "reports/planstatements.h"
#include "reports/planstore.h"
#include "server/dataaccess.h"
#include "widgets/fontscale.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace qadrex {

namespace {

// Macros are stored with CR LF between their lines, as the spreadsheet program reads them.
QString withCrLf(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\n', QStringLiteral("\r\n"));
}

QString withoutCr(QString text) {
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

MacroTab::MacroTab(DesignerTabsHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_grid(new DataGrid(this)), m_name(new QLineEdit(this)),
      m_text(new QPlainTextEdit(this)), m_refresh(new QPushButton(QStringLiteral("刷新(&R)"), this)),
      m_new(new QPushButton(QStringLiteral("新增(&N)"), this)),
      m_save(new QPushButton(QStringLiteral("修改(&U)"), this)),
      m_delete(new QPushButton(QStringLiteral("删除(&D)"), this)) {
    setObjectName(QStringLiteral("macroTab"));
    m_grid->setObjectName(QStringLiteral("macroGrid"));
    m_name->setObjectName(QStringLiteral("macroNameEdit"));
    m_text->setObjectName(QStringLiteral("macroTextEdit"));
    AddGridColumn(*m_grid, QStringLiteral("宏名称"), QStringLiteral("mc"), QString(), true, FooterKind::None,
                  120);
    m_grid->setDataSet(&m_list);
    m_grid->setFixedWidth(ScaledPixels(160, this));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    auto* fields = new QGridLayout();
    fields->addWidget(new QLabel(QStringLiteral("宏名称"), this), 0, 0);
    fields->addWidget(m_name, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("宏语句"), this), 1, 0, Qt::AlignTop);
    fields->addWidget(m_text, 1, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (QPushButton* button : {m_refresh, m_new, m_save, m_delete})
        buttons->addWidget(button);
    fields->addLayout(buttons, 2, 0, 1, 2);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(fields, 1);

    m_list.setAfterScroll([this](ClientDataSet&) { showCurrentRow(); });
    connect(m_refresh, &QPushButton::clicked, this, &MacroTab::refresh);
    connect(m_new, &QPushButton::clicked, this, &MacroTab::addMacro);
    connect(m_save, &QPushButton::clicked, this, &MacroTab::saveMacro);
    connect(m_delete, &QPushButton::clicked, this, &MacroTab::deleteMacro);
}

void MacroTab::refresh() {
    OpenDataSet(m_list, PlanSql::PlanMacros(m_host.planKey()));
    showCurrentRow();
}

void MacroTab::showPlan() {
    OpenDataSet(m_list, PlanSql::PlanMacros(m_host.planKey()));
    // Key 0 holds the macros added to any plan before its first save; a plan loaded without
    // header row starts with none of them.
    if (m_host.planKey() == 0)
        m_list.emptyDataSet();
    showCurrentRow();
}

void MacroTab::showCurrentRow() {
    const bool hasRow = m_list.isOpen() && !m_list.isEmpty();
    m_name->setText(hasRow ? m_list.fieldByName(QStringLiteral("mc")).asString() : QString());
    m_text->setPlainText(hasRow ? withoutCr(m_list.fieldByName(QStringLiteral("macro")).asString())
                                : QString());
}

int MacroTab::currentId() {
    return CurrentRowKey(m_list, QStringLiteral("pp2macroid"));
}

void MacroTab::addMacro() {
    if (!m_list.isOpen())
        refresh();
    AppendEmptyRow(m_list);
    showCurrentRow();
    m_name->setFocus();
}

void MacroTab::saveMacro() {
    PlanStore& store = m_host.store();
    const int planKey = m_host.planKey();
    // A row never stored (the empty row of "新增") is added, whatever the list shows around it.
    const int id = currentId();
    const bool edit = id > 0;
    const QString name = m_name->text();
    if (name.trimmed().isEmpty()) {
        AppMessage(QStringLiteral("请输入宏名称!"), Dialogs::Icon::Information);
        m_name->setFocus();
        return;
    }
    if (store.isMacroNameTaken(planKey, id, name)) {
        AppMessage(QStringLiteral("该宏名称已经存在!"), Dialogs::Icon::Warning);
        m_name->setFocus();
        return;
    }
    const QString text = withCrLf(m_text->toPlainText());
    if (text.trimmed().isEmpty()) {
        AppMessage(QStringLiteral("请输入宏语句!"), Dialogs::Icon::Warning);
        m_text->setFocus();
        return;
    }
    int stored = id;
    if (edit) {
        store.changeMacro(id, name, text);
    } else {
        stored = store.addMacro(planKey, name, text);
        // The stored macro takes the place of the empty row it was typed into.
        if (m_list.isOpen() && !m_list.isEmpty() && m_list.fieldByName(QStringLiteral("pp2macroid")).isNull())
            m_list.deleteRecord();
    }
    if (!m_list.isOpen()) {
        refresh();
        return;
    }
    RefreshListRow(m_scratch, m_list, PlanSql::MacroRow(stored), edit ? ListRowMode::Edit : ListRowMode::Add,
                   [this] { showCurrentRow(); });
}

void MacroTab::deleteMacro() {
    const int id = currentId();
    if (id <= 0)
        return;
    if (AppMessage(QStringLiteral("真的要删除这条记录吗?"), Dialogs::Icon::Question,
                   Dialogs::Buttons::OkCancel) != Dialogs::Answer::Ok)
        return;
    m_host.store().deleteMacro(id);
    m_list.deleteRecord();
    showCurrentRow();
}

QList<PlanMacro> MacroTab::listedMacros() {
    QList<PlanMacro> macros;
    if (!m_list.isOpen())
        return macros;
    const int id = m_list.fieldIndex(QStringLiteral("pp2macroid"));
    const int plan = m_list.fieldIndex(QStringLiteral("pp2id"));
    const int name = m_list.fieldIndex(QStringLiteral("mc"));
    const int text = m_list.fieldIndex(QStringLiteral("macro"));
    for (int row = 0; row < m_list.recordCount(); ++row)
        macros.append({m_list.valueAt(row, id).toInt(), m_list.valueAt(row, plan).toInt(),
                       m_list.valueAt(row, name).toString(), m_list.valueAt(row, text).toString()});
    return macros;
}

} // namespace qadrex
