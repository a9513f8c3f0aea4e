#include "sortdialog.h"

#include "core/dialogs.h"
#include "core/helppage.h"
#include "core/system.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace qadrex {

const QString SortDialog::kNoKey = QStringLiteral("<无>");

namespace {

const char* const kGroupTitles[] = {"主关键字", "次关键字", "第三关键字", "第四关键字"};

// Key pairs (1-based) in the order the duplicate check visits them.
constexpr std::pair<int, int> kDuplicateChecks[] = {{1, 2}, {1, 3}, {3, 2}, {1, 4}, {4, 3}, {4, 2}};

} // namespace

SortDialog::SortDialog(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint) {
    setObjectName(QStringLiteral("sortDialog"));
    setWindowTitle(QStringLiteral("排序"));
    setFixedSize(291, 300);

    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < kKeyCount; ++i) {
        auto* group = new QGroupBox(QString::fromUtf8(kGroupTitles[i]), this);
        auto* row = new QHBoxLayout(group);
        Key& key = m_keys.at(i);
        key.list = new QComboBox(group);
        key.list->setObjectName(QStringLiteral("keyList%1").arg(i + 1));
        key.ascending = new QRadioButton(QStringLiteral("升序"), group);
        key.ascending->setObjectName(QStringLiteral("ascendingButton%1").arg(i + 1));
        key.descending = new QRadioButton(QStringLiteral("降序"), group);
        key.descending->setObjectName(QStringLiteral("descendingButton%1").arg(i + 1));
        key.ascending->setChecked(true);
        auto* buttons = new QButtonGroup(group);
        buttons->addButton(key.ascending);
        buttons->addButton(key.descending);
        row->addWidget(key.list, 1);
        row->addWidget(key.ascending);
        row->addWidget(key.descending);
        layout->addWidget(group);
    }
    auto* buttonRow = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    buttonRow->addStretch();
    buttonRow->addWidget(m_ok);
    buttonRow->addWidget(m_cancel);
    layout->addLayout(buttonRow);
    connect(m_ok, &QPushButton::clicked, this, &SortDialog::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void SortDialog::setFields(const QStringList& fieldNames, const QStringList& displayNames) {
    m_fieldNames = fieldNames;
    m_displayNames = displayNames;
}

void SortDialog::setDisplayOrder(const QString& displayOrder) {
    m_inputOrder = displayOrder;
}

void SortDialog::setTitle(const QString& title, const QString& subtitle) {
    m_title = title;
    m_subtitle = subtitle;
}

void SortDialog::ParseSortOrder() {
    for (Key& key : m_keys) {
        key.list->clear();
        key.list->addItem(kNoKey);
        key.list->addItems(m_displayNames);
        key.list->setCurrentIndex(-1);
        key.ascending->setChecked(true);
    }
    const QStringList pieces = m_inputOrder.split(QLatin1Char(','));
    for (int n = 0; n < kKeyCount && n < pieces.size(); ++n) {
        QString piece = pieces.at(n);
        if (piece.isEmpty()) {
            break;
        }
        const qsizetype descending = piece.indexOf(QStringLiteral("降序"));
        if (descending >= 0) {
            piece = piece.left(descending).trimmed();
            m_keys.at(n).descending->setChecked(true);
        }
        // Index 0 is "<无>", which a piece never selects.
        const int index = m_keys.at(n).list->findText(piece, Qt::MatchExactly);
        m_keys.at(n).list->setCurrentIndex(index > 0 ? index : -1);
    }
    for (Key& key : m_keys) {
        if (key.list->currentIndex() < 0) {
            key.list->setCurrentIndex(0);
        }
    }
    QString caption = QStringLiteral("排序-") + m_title;
    if (!m_subtitle.isEmpty()) {
        caption += QStringLiteral("-") + m_subtitle;
    }
    setWindowTitle(caption);
}

bool SortDialog::BuildSortOrder() {
    auto chosen = [this](int n) { return keyList(n)->currentText(); };
    for (const auto& [a, b] : kDuplicateChecks) {
        if (chosen(a) == kNoKey || chosen(b) == kNoKey || chosen(a) != chosen(b)) {
            continue;
        }
        dialogs().message(ApplicationTitle(),
                          QStringLiteral("字段\"") + chosen(a) + QStringLiteral("\"不能重复出现!"),
                          Dialogs::Icon::Warning, Dialogs::Buttons::Ok);
        return false;
    }
    QStringList sql;
    QStringList display;
    for (int n = 1; n <= kKeyCount; ++n) {
        const QString name = chosen(n);
        if (name == kNoKey) {
            continue;
        }
        const bool descending = descendingButton(n)->isChecked();
        const qsizetype position = m_displayNames.indexOf(name);
        const QString field = m_fieldNames.value(position);
        sql.append(descending ? QString(field + QStringLiteral(" desc")) : field);
        display.append(descending ? QString(name + QStringLiteral(" 降序")) : name);
    }
    m_sqlOrder = sql.join(QLatin1Char(','));
    m_displayOrder = display.join(QLatin1Char(','));
    m_confirmed = true;
    return true;
}

void SortDialog::confirm() {
    if (BuildSortOrder()) {
        accept();
    }
}

void SortDialog::showEvent(QShowEvent* event) {
    ParseSortOrder();
    QDialog::showEvent(event);
}

void SortDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        OpenHelpPage(QStringLiteral("frmkeltraorder"));
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace qadrex
