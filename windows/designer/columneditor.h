#pragma once

#include "designerdialog.h"
#include "reports/planrecords.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qadrex {

class FontPanel;

/**
 * The column field editor "列字段编辑": one plan column, field by field. What a column's kind
 * does not use is switched off; "确定(&Y)" checks the input and hands the column back.
 */
class ColumnEditor : public DesignerDialog {
    Q_OBJECT

public:
    /** Shows column (its total function "无" or empty for none) with the merge choices (shown keys). */
    ColumnEditor(const PlanColumn& column, const QStringList& mergeChoices, QWidget* parent = nullptr);

    /** The column as confirmed; its total function reads "无" for none. Valid after accept. */
    const PlanColumn& column() const { return m_column; }

    /** The checks and the taking over of "确定(&Y)"; false (window stays open) when a check fails. */
    bool confirm();

    QLineEdit* positionEdit = nullptr;
    QLineEdit* fieldNameEdit = nullptr;
    QLineEdit* widthEdit = nullptr;
    QLineEdit* headerEdit = nullptr;
    QLineEdit* keyEdit = nullptr;
    QLineEdit* formatEdit = nullptr;
    QComboBox* totalList = nullptr;
    QComboBox* alignList = nullptr;
    QComboBox* wrapList = nullptr;
    QComboBox* mergeList = nullptr;
    QComboBox* mergeModeList = nullptr;
    QComboBox* mergeFieldList = nullptr;
    QComboBox* subtotalList = nullptr;
    QLineEdit* subtotalCaptionEdit = nullptr;
    FontPanel* fontPanel = nullptr;
    QCheckBox* summaryConditionBox = nullptr;
    QComboBox* aggregateList = nullptr;
    QLabel* expressionLabel = nullptr;
    QPlainTextEdit* expressionMemo = nullptr;
    QLineEdit* conditionEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* closeButton = nullptr;

protected:
    bool entersMoveOn(const QWidget* focused) const override;

private:
    void build();
    void fill(const QStringList& mergeChoices);
    void applySubtotalRule();
    void applyMergeRule();
    void applyKindRules();
    bool refuse(const QString& text, QWidget* field);

    PlanColumn m_column;
    bool m_expressionOff = false;
};

/**
 * Edits a plan column in the column field editor. True, with column changed, when the editor was
 * closed with "确定(&Y)"; false, column untouched, otherwise.
 */
bool EditPlanColumn(PlanColumn& column, const QStringList& mergeChoices);

} // namespace qadrex
