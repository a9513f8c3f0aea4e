#include "attachmenttab.h"

#include "core/checks.h"
#include "core/dialogs.h"
#include "designertabshost.h"
#include "refreshlistrow.h"
#include "reports/planrows.h"
#include "reports/planstatements.h"
#include "reports/planstore.h"
#include "server/dataaccess.h"
#include "widgets/fontscale.h"
#include "windows/grid/datagrid.h"
#include "windows/grid/gridhelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace qadrex {

namespace {

const char* const kLinkFields[3][2] = {
    {"masterfield", "detailfield"}, {"masterfield2", "detailfield2"}, {"masterfield3", "detailfield3"}};

} // namespace

AttachmentTab::AttachmentTab(DesignerTabsHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_grid(new DataGrid(this)), m_name(new QLineEdit(this)),
      m_master(new QComboBox(this)), m_detail(new QComboBox(this)), m_order(new QLineEdit(this)),
      m_startColumn(new QLineEdit(QStringLiteral("1"), this)),
      m_refresh(new QPushButton(QStringLiteral("刷新(&R)"), this)),
      m_new(new QPushButton(QStringLiteral("新增(&N)"), this)),
      m_save(new QPushButton(QStringLiteral("修改(&U)"), this)),
      m_delete(new QPushButton(QStringLiteral("删除(&D)"), this)) {
    setObjectName(QStringLiteral("attachmentTab"));
    m_grid->setObjectName(QStringLiteral("attachmentGrid"));
    AddGridColumn(*m_grid, QStringLiteral("顺序"), QStringLiteral("x"), QString(), true, FooterKind::None,
                  36);
    for (const auto& [caption, field] : {std::pair{"名称", "attmc"}, {"主表", "db1"}, {"从表", "db2"}})
        AddGridColumn(*m_grid, QString::fromUtf8(caption), QString::fromLatin1(field), QString(), true,
                      FooterKind::None, 75);
    m_grid->setDataSet(&m_list);
    m_grid->setFixedWidth(ScaledPixels(300, this));

    for (QComboBox* box : {m_master, m_detail}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    // Order and start column take digits and "." only; whether they are whole numbers is checked on save.
    for (QLineEdit* edit : {m_order, m_startColumn})
        edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));

    auto* fields = new QGridLayout();
    int row = 0;
    auto addRow = [&](const char* caption, QWidget* field) {
        fields->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        fields->addWidget(field, row++, 1, 1, 3);
    };
    addRow("名称", m_name);
    addRow("主表", m_master);
    addRow("从表", m_detail);
    addRow("顺序", m_order);
    addRow("Excel中起始列", m_startColumn);
    const char* const linkCaptions[3] = {"第一关联", "第二关联", "第三关联"};
    for (int i = 0; i < 3; ++i) {
        m_links[i] = {new QLineEdit(this), new QLineEdit(this)};
        fields->addWidget(new QLabel(QString::fromUtf8(linkCaptions[i]), this), row, 0);
        fields->addWidget(m_links[i].master, row, 1);
        fields->addWidget(new QLabel(QStringLiteral("<<>>"), this), row, 2);
        fields->addWidget(m_links[i].detail, row++, 3);
    }
    fields->setRowStretch(row++, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    for (QPushButton* button : {m_refresh, m_new, m_save, m_delete})
        buttons->addWidget(button);
    fields->addLayout(buttons, row, 0, 1, 4);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(fields, 1);

    // Enter moves on to the next field, as in the rest of the designer.
    for (QWidget* field : std::initializer_list<QWidget*>{m_name, m_master, m_detail, m_order, m_startColumn})
        field->installEventFilter(this);
    for (const LinkEdits& link : m_links) {
        link.master->installEventFilter(this);
        link.detail->installEventFilter(this);
    }

    m_list.setAfterScroll([this](ClientDataSet&) { showCurrentRow(); });
    connect(m_refresh, &QPushButton::clicked, this, &AttachmentTab::refresh);
    connect(m_new, &QPushButton::clicked, this, &AttachmentTab::addAttachment);
    connect(m_save, &QPushButton::clicked, this, &AttachmentTab::saveAttachment);
    connect(m_delete, &QPushButton::clicked, this, &AttachmentTab::deleteAttachment);
}

bool AttachmentTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AttachmentTab::fillViews() {
    const QStringList views = m_host.store().views();
    for (QComboBox* box : {m_master, m_detail}) {
        const QString typed = box->currentText();
        box->clear();
        box->addItems(views);
        box->setCurrentIndex(-1);
        box->setEditText(typed);
    }
}

void AttachmentTab::refresh() {
    OpenDataSet(m_list, PlanSql::PlanAttachments(m_host.planKey()));
    showCurrentRow();
}

void AttachmentTab::showPlan() {
    OpenDataSet(m_list, PlanSql::PlanAttachments(m_host.planKey()));
    if (m_host.planKey() == 0)
        m_list.emptyDataSet();
    showCurrentRow();
}

void AttachmentTab::showCurrentRow() {
    const bool hasRow = m_list.isOpen() && !m_list.isEmpty();
    auto value = [&](const char* field) {
        return hasRow ? m_list.fieldByName(QString::fromLatin1(field)).asString() : QString();
    };
    m_name->setText(value("attmc"));
    m_order->setText(value("x"));
    m_master->setEditText(value("db1"));
    m_detail->setEditText(value("db2"));
    m_startColumn->setText(value("excelcol"));
    for (int i = 0; i < 3; ++i) {
        m_links[i].master->setText(value(kLinkFields[i][0]));
        m_links[i].detail->setText(value(kLinkFields[i][1]));
    }
}

int AttachmentTab::currentId() {
    return CurrentRowKey(m_list, QStringLiteral("pp4attid"));
}

void AttachmentTab::addAttachment() {
    if (!m_list.isOpen())
        refresh();
    AppendEmptyRow(m_list);
    showCurrentRow();
    m_name->setFocus();
    m_order->setText(QString::number(m_host.store().nextAttachmentOrder(m_host.planKey())));
    m_startColumn->setText(QStringLiteral("1"));
}

bool AttachmentTab::refuse(const QString& text, bool warning, QWidget* field) {
    AppMessage(text, warning ? Dialogs::Icon::Warning : Dialogs::Icon::Information);
    field->setFocus();
    return false;
}

void AttachmentTab::clearLink(int link) {
    m_links[link].master->clear();
    m_links[link].detail->clear();
}

bool AttachmentTab::checkFields(int id) {
    PlanStore& store = m_host.store();
    const int planKey = m_host.planKey();
    const QString name = m_name->text();
    if (name.trimmed().isEmpty())
        return refuse(QStringLiteral("请输入名称!"), false, m_name);
    if (store.isAttachmentNameTaken(planKey, id, name))
        return refuse(QStringLiteral("该名称已经存在!"), false, m_name);
    if (!IsInteger(m_order->text()))
        return refuse(QStringLiteral("请输入一个合法的数字!"), false, m_order);
    if (store.isAttachmentOrderTaken(planKey, id, m_order->text().toInt()))
        return refuse(QStringLiteral("顺序发生重复!"), false, m_order);
    const QString master = m_master->currentText();
    const QString detail = m_detail->currentText();
    if (master.trimmed().isEmpty())
        return refuse(QStringLiteral("请输入一个主表!"), false, m_master);
    if (!store.hasObject(master))
        return refuse(QStringLiteral("您输入的主表不存在!"), true, m_master);
    if (!detail.isEmpty() && !store.hasObject(detail))
        return refuse(QStringLiteral("您输入的从表不存在!"), true, m_detail);
    if (!IsInteger(m_startColumn->text()))
        return refuse(QStringLiteral("Excel中的起始列应为一个数字!"), true, m_startColumn);
    if (detail.isEmpty()) {
        clearLink(1);
        clearLink(2);
        return true;
    }

    const QString ordinals[3] = {QStringLiteral("第一"), QStringLiteral("第二"), QStringLiteral("第三")};
    for (int i = 0; i < 3; ++i) {
        const LinkEdits& link = m_links[i];
        if (link.master->text().isEmpty() || link.detail->text().isEmpty()) {
            if (i == 0)
                return refuse(QStringLiteral("请输入第一关联字段!"), false,
                              link.master->text().isEmpty() ? link.master : link.detail);
            clearLink(2);
            return true;
        }
        for (int earlier = 0; earlier < i; ++earlier)
            if (link.master->text() == m_links[earlier].master->text() &&
                link.detail->text() == m_links[earlier].detail->text())
                return refuse(ordinals[i] + QStringLiteral("关联字段与") + ordinals[earlier] +
                                  QStringLiteral("关联字段发生重复!"),
                              true, link.master);
        if (!store.hasColumn(master, link.master->text()))
            return refuse(QStringLiteral("主表的") + ordinals[i] + QStringLiteral("关联字段不存在!"), true,
                          link.master);
        if (!store.hasColumn(detail, link.detail->text()))
            return refuse(QStringLiteral("从表的") + ordinals[i] + QStringLiteral("关联字段不存在!"), true,
                          link.detail);
    }
    return true;
}

PlanAttachment AttachmentTab::shownAttachment(int id) const {
    PlanAttachment a;
    a.attachmentId = id;
    a.planId = m_host.planKey();
    a.name = m_name->text();
    a.order = m_order->text().toInt();
    a.masterTable = m_master->currentText();
    a.detailTable = m_detail->currentText();
    a.startColumn = m_startColumn->text().toInt();
    a.masterField1 = m_links[0].master->text();
    a.detailField1 = m_links[0].detail->text();
    a.masterField2 = m_links[1].master->text();
    a.detailField2 = m_links[1].detail->text();
    a.masterField3 = m_links[2].master->text();
    a.detailField3 = m_links[2].detail->text();
    return a;
}

void AttachmentTab::saveAttachment() {
    const QString category = m_host.category();
    if (category.isEmpty())
        return;
    const int id = currentId();
    if (!checkFields(id))
        return;
    PlanStore& store = m_host.store();
    int stored = id;
    if (id > 0)
        store.changeAttachment(shownAttachment(id), m_list.fieldByName(QStringLiteral("attmc")).asString(),
                               category);
    else
        stored = store.addAttachment(shownAttachment(0));
    refresh();
    if (m_list.locate(QStringLiteral("pp4attid"), {stored}))
        showCurrentRow();
}

void AttachmentTab::deleteAttachment() {
    if (currentId() <= 0)
        return;
    if (AppMessage(QStringLiteral("真的要删除这条记录吗?"), Dialogs::Icon::Question,
                   Dialogs::Buttons::OkCancel) != Dialogs::Answer::Ok)
        return;
    // The row's pp2id is the key it was read with; a save since then moved the attachment plan
    // to the plan's present key.
    PlanAttachment attachment = ReadPlanAttachment(m_list);
    attachment.planId = m_host.planKey();
    m_host.store().deleteAttachment(attachment, m_host.category());
    RefreshDataSet(m_list);
    showCurrentRow();
}

} // namespace qadrex
