#pragma once

#include "photowindow.h"
#include "readonlybox.h"

#include <memory>

class QMenu;
class QPushButton;

namespace qadrex {

class DataGrid;
class FixedList;
class PhotoPage;

/** The report category of the pallet list. */
inline const QString kPalletPrintCategory = QStringLiteral("进仓托打印");

/** The warehouse-in detail window "进仓信息": fields, containers, pallets and photos of one record. */
class InRecordWindow : public PhotoTabWindow {
    Q_OBJECT

public:
    explicit InRecordWindow(QWidget* parent = nullptr);
    ~InRecordWindow() override;

    /**
     * Fills the window from the current row of rdm.dy1: the grid columns, rdm.db1 and rdm.db2
     * (in this order), the record's jcid, the boxes and the 标记 box.
     */
    void load();

    /** The record's jcid. */
    int jcid() const { return m_jcid; }
    /** The boxes of the 常规 tab by their dy1 column. */
    const FieldRows& fields() const { return *m_fields; }
    /** The 标记 box. */
    QComboBox* stateBox() const { return m_state; }
    DataGrid* containerGrid() const { return m_containerGrid; }
    DataGrid* palletGrid() const { return m_palletGrid; }
    QPushButton* printButton() const { return m_btnPrint; }
    /** The pallet-print menu as last rebuilt. */
    QMenu* printMenu() const { return m_printMenu; }

    /** Rebuilds the pallet-print menu: "打印设计", a separator and the plan names. */
    void rebuildPrintMenu();
    /** The text of the 标记 box for a record: "预配", "库存" or "出仓". */
    static QString stateText(bool jcqr, double kcjs);

    /** Opens the window on the current row of rdm.dy1, modally, and frees it. */
    static void ShowInDetail();

protected:
    int photoOwner() const override { return m_jcid; }

public Q_SLOTS:
    void done(int result) override;

private:
    void buildGeneralTab(QWidget* page);
    void buildColumns();
    void onPalletsOpened();
    void onPlanChosen(const QString& plan);
    void closing();

    std::unique_ptr<FieldRows> m_fields;
    QComboBox* m_state = nullptr;
    DataGrid* m_containerGrid = nullptr;
    DataGrid* m_palletGrid = nullptr;
    QWidget* m_palletPage = nullptr;
    QPushButton* m_btnPrint;
    QMenu* m_printMenu;
    int m_jcid = 0;
    bool m_closed = false;
};

} // namespace qadrex
