#pragma once

#include "reports/planrecords.h"

#include <QWidget>

namespace qadrex {

class ExpressionGrid;
class FixedLineGrid;

/**
 * The designer's tab "自定义设置": the fixed characters (固定字符设置) and the custom summary
 * expressions (自定义汇总表达式) of a plan. Both grids are filled when a plan is loaded and read
 * by the plan's save and export.
 */
class CustomSettingsTab : public QWidget {
    Q_OBJECT

public:
    explicit CustomSettingsTab(QWidget* parent = nullptr);

    /** Shows a plan's stored lines (pp2hz and pp2string rows in line order). */
    void showLines(const QList<SummaryExpression>& expressions, const QList<FixedLine>& fixedLines);
    /** The expression lines a save stores. */
    QList<SummaryExpression> storedExpressions() const;
    /** The fixed lines a save stores. */
    QList<FixedLine> storedFixedLines() const;

    ExpressionGrid* expressionGrid() const { return m_expressions; }
    FixedLineGrid* fixedLineGrid() const { return m_fixedLines; }

private:
    ExpressionGrid* m_expressions;
    FixedLineGrid* m_fixedLines;
};

} // namespace qadrex
