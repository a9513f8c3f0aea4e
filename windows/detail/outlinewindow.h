#pragma once

#include "readonlybox.h"

#include <QDialog>
#include <memory>

class QPushButton;

namespace qadrex {

/**
 * The out-warehouse detail window "出仓信息": the container, the warehouse-in record a container
 * line came from and the line itself.
 */
class OutLineWindow : public QDialog {
    Q_OBJECT

public:
    explicit OutLineWindow(QWidget* parent = nullptr);
    ~OutLineWindow() override;

    /**
     * Fills the window from the current row of rdm.dy3: reads the container and then the
     * warehouse-in record into rdm.dt1, filling the groups after each read, then the line's boxes.
     */
    void load();

    /** The labels of the group "箱号信息" by vwxh column. */
    const FieldRows& container() const { return *m_container; }
    /** The boxes of the group "进仓信息" by column (zyh and wybh from the line). */
    const FieldRows& inRecord() const { return *m_inRecord; }
    /** The boxes of the group "出仓信息" by vwcc column. */
    const FieldRows& line() const { return *m_line; }
    QPushButton* closeButton() const { return m_btnClose; }

    /** Opens the window on the current row of rdm.dy3, modally, and frees it. */
    static void ShowOutDetail();

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildContainerGroup(QVBoxLayout* layout);
    void buildInRecordGroup(QVBoxLayout* layout);
    void buildLineGroup(QVBoxLayout* layout);

    std::unique_ptr<FieldRows> m_container;
    std::unique_ptr<FieldRows> m_inRecord;
    std::unique_ptr<FieldRows> m_line;
    QPushButton* m_btnClose;
};

} // namespace qadrex
