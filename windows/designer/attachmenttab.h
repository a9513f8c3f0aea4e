#pragma once

#include "dataset/clientdataset.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qadrex {

class DataGrid;
class DesignerTabsHost;
struct PlanAttachment;

/**
 * The designer's tab "附属表设置": the attachment tables printed below the plan's own table. Each
 * row is written at once under the plan key the designer holds; its columns are designed in the
 * attachment designer.
 */
class AttachmentTab : public QWidget {
    Q_OBJECT

public:
    /** One link line: a master column "<<>>" a detail column. */
    struct LinkEdits {
        QLineEdit* master = nullptr;
        QLineEdit* detail = nullptr;
    };

    explicit AttachmentTab(DesignerTabsHost& host, QWidget* parent = nullptr);

    /** Fills both view lists with the database's views (the designer does this when shown). */
    void fillViews();
    /** Reads the plan's attachments into the list ("刷新(&R)"). */
    void refresh();
    /** Shows the attachments of a loaded plan: none for a plan without header row (key 0). */
    void showPlan();
    /** Appends an empty row with the next order and start column 1 ("新增(&N)"). */
    void addAttachment();
    /**
     * Checks the fields in order and stores them as a new attachment or over the current one; a
     * new name carries the attachment plan with it ("修改(&U)"). Only with a category chosen.
     */
    void saveAttachment();
    /** Deletes the current attachment with its attachment plan after asking ("删除(&D)"). */
    void deleteAttachment();

    ClientDataSet& attachmentList() { return m_list; }
    DataGrid* attachmentGrid() const { return m_grid; }
    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* masterBox() const { return m_master; }
    QComboBox* detailBox() const { return m_detail; }
    QLineEdit* orderEdit() const { return m_order; }
    QLineEdit* startColumnEdit() const { return m_startColumn; }
    /** The links "第一关联", "第二关联", "第三关联". */
    const std::array<LinkEdits, 3>& links() const { return m_links; }
    QPushButton* refreshButton() const { return m_refresh; }
    QPushButton* newButton() const { return m_new; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* deleteButton() const { return m_delete; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrentRow();
    int currentId();
    /** Runs the checks in order; false when one failed (its message shown, its field focused). */
    bool checkFields(int id);
    /** A failed check: the message with its icon, the focus on the field. */
    bool refuse(const QString& text, bool warning, QWidget* field);
    void clearLink(int link);
    PlanAttachment shownAttachment(int id) const;

    DesignerTabsHost& m_host;
    ClientDataSet m_list;
    DataGrid* m_grid;
    QLineEdit* m_name;
    QComboBox* m_master;
    QComboBox* m_detail;
    QLineEdit* m_order;
    QLineEdit* m_startColumn;
    std::array<LinkEdits, 3> m_links;
    QPushButton* m_refresh;
    QPushButton* m_new;
    QPushButton* m_save;
    QPushButton* m_delete;
};

} // namespace qadrex
