#pragma once

#include "readonlybox.h"

#include <QDialog>
#include <memory>

class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace qadrex {

class DataGrid;
class FixedList;
class PhotoPage;

/** The report category of the pallet list. */
inline const QString kPalletPrintCategory = QStringLiteral("进仓托打印");

/** The warehouse-in detail window "进仓信息": fields, containers, pallets and photos of one record. */
class Tfrmjcbj : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmjcbj(QWidget* parent = nullptr);
    ~Tfrmjcbj() override;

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
    QTabWidget* tabs() const { return m_tabs; }
    DataGrid* DBGrid1() const { return m_grid1; }
    DataGrid* DBGrid2() const { return m_grid2; }
    PhotoPage* photos() const { return m_photos; }
    QPushButton* showPhotosButton() const { return m_btnPhotos; }
    QPushButton* printButton() const { return m_btnPrint; }
    QPushButton* closeButton() const { return m_btnClose; }
    /** The pallet-print menu as last rebuilt. */
    QMenu* printMenu() const { return m_printMenu; }

    /** Rebuilds the pallet-print menu: "打印设计", a separator and the plan names. */
    void rebuildPrintMenu();
    /** Lists the record's published warehouse-in photos (the "图片显示" button). */
    void showPhotos();

    /** The text of the 标记 box for a record: "预配", "库存" or "出仓". */
    static QString stateText(bool jcqr, double kcjs);

    /** Opens the window on the current row of rdm.dy1, modally, and frees it. */
    static void ShowInDetail();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void buildGeneralTab(QWidget* page);
    void buildColumns();
    void onPalletsOpened();
    void onPlanChosen(const QString& plan);
    void updatePhotoCaption(int count);
    void closing();

    QTabWidget* m_tabs;
    std::unique_ptr<FieldRows> m_fields;
    QComboBox* m_state = nullptr;
    DataGrid* m_grid1 = nullptr;
    DataGrid* m_grid2 = nullptr;
    PhotoPage* m_photos = nullptr;
    QWidget* m_palletPage = nullptr;
    QWidget* m_photoTab = nullptr;
    QPushButton* m_btnPhotos;
    QPushButton* m_btnPrint;
    QPushButton* m_btnClose;
    QMenu* m_printMenu;
    int m_jcid = 0;
    bool m_closed = false;
};

} // namespace qadrex
