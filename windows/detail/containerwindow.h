#pragma once

#include "photowindow.h"
#include "readonlybox.h"

#include <memory>

class QDateEdit;
class QLabel;

namespace qadrex {

/** The container detail window "箱号信息": the fields and the published photos of one container. */
class ContainerWindow : public PhotoTabWindow {
    Q_OBJECT

public:
    explicit ContainerWindow(QWidget* parent = nullptr);
    ~ContainerWindow() override;

    /** Fills the window from the current row of rdm.dy2: status text, xhid, boxes, lists, pickers. */
    void load();

    int xhid() const { return m_xhid; }
    /** The boxes, lists and pickers of the 常规 tab by their vwxh column. */
    const FieldRows& fields() const { return *m_fields; }
    /** The status text after "箱号状态:". */
    QLabel* statusLabel() const { return m_status; }
    /** The 出仓仓库 list (never filled). */
    FixedList* warehouseList() const { return m_warehouse; }

    /** This window's text of a container status: 4 reads "开船箱"; other values keep "是". */
    static QString statusText(int xhzt);

    /** Opens the window on the current row of rdm.dy2, modally, and frees it. */
    static void ShowContainerDetail();

protected:
    int photoOwner() const override { return m_xhid; }

private:
    void buildGeneralTab(QWidget* page);

    std::unique_ptr<FieldRows> m_fields;
    QLabel* m_status = nullptr;
    FixedList* m_warehouse = nullptr;
    QDateEdit* m_jcrq = nullptr;
    QDateEdit* m_ccrq = nullptr;
    int m_xhid = 0;
};

} // namespace qadrex
