#include "customsettingstab.h"

#include "customgrids.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qadrex {

namespace {

QGroupBox* framed(const QString& title, QWidget* content, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return box;
}

} // namespace

CustomSettingsTab::CustomSettingsTab(QWidget* parent)
    : QWidget(parent), m_expressions(new ExpressionGrid(this)), m_fixedLines(new FixedLineGrid(this)) {
    setObjectName(QStringLiteral("customSettingsTab"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(framed(QStringLiteral("固定字符设置"), m_fixedLines, this), 1);
    layout->addWidget(framed(QStringLiteral("自定义汇总表达式"), m_expressions, this), 1);
}

void CustomSettingsTab::showLines(const QList<SummaryExpression>& expressions,
                                  const QList<FixedLine>& fixedLines) {
    m_expressions->showExpressions(expressions);
    m_fixedLines->showFixedLines(fixedLines);
}

QList<SummaryExpression> CustomSettingsTab::storedExpressions() const {
    return m_expressions->storedExpressions();
}

QList<FixedLine> CustomSettingsTab::storedFixedLines() const {
    return m_fixedLines->storedFixedLines();
}

} // namespace qadrex
