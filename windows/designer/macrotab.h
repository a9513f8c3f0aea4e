#pragma once

#include "dataset/clientdataset.h"
#include "reports/planrecords.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qadrex {

class DataGrid;
class DesignerTabsHost;

/**
 * The designer's tab "Excel宏语句": the plan's spreadsheet macros. Each is written at once under
 * the plan key the designer holds; a save of the plan moves them to its new key.
 */
class MacroTab : public QWidget {
    Q_OBJECT

public:
    explicit MacroTab(DesignerTabsHost& host, QWidget* parent = nullptr);

    /** Reads the plan's macros into the list ("刷新(&R)"). */
    void refresh();
    /** Shows the macros of a loaded plan: none for a plan without header row (key 0). */
    void showPlan();
    /** Appends an empty row and puts the focus into the name ("新增(&N)"). */
    void addMacro();
    /** Checks and stores the name and text shown, as a new macro or over the current one ("修改(&U)"). */
    void saveMacro();
    /** Deletes the current macro after asking ("删除(&D)"). */
    void deleteMacro();

    /** The rows of the macro list from the first to the last, as an export writes them. */
    QList<PlanMacro> listedMacros();

    ClientDataSet& macroList() { return m_list; }
    DataGrid* macroGrid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    QPlainTextEdit* textEdit() const { return m_text; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }

private:
    void showCurrentRow();
    /** pp2macroid of the current row; 0 for none or a row not stored yet. */
    int currentId();

    DesignerTabsHost& m_host;
    ClientDataSet m_list;
    ClientDataSet m_scratch;
    DataGrid* m_grid;
    QLineEdit* m_name;
    QPlainTextEdit* m_text;
    QPushButton* m_refresh;
    QPushButton* m_new;
    QPushButton* m_save;
    QPushButton* m_delete;
};

} // namespace qadrex
