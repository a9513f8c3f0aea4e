#pragma once

#include "readonlybox.h"

#include <QDialog>
#include <memory>

class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

namespace qadrex {

class PhotoPage;

/** The container detail window "箱号信息": the fields and the published photos of one container. */
class Tfrmxhbj : public QDialog {
    Q_OBJECT

public:
    explicit Tfrmxhbj(QWidget* parent = nullptr);
    ~Tfrmxhbj() override;

    /** Fills the window from the current row of rdm.dy2: status text, xhid, boxes, lists, pickers. */
    void load();

    int xhid() const { return m_xhid; }
    /** The boxes, lists and pickers of the 常规 tab by their vwxh column. */
    const FieldRows& fields() const { return *m_fields; }
    /** The status text after "箱号状态:". */
    QLabel* statusLabel() const { return m_status; }
    /** The 出仓仓库 list (never filled). */
    FixedList* warehouseList() const { return m_warehouse; }
    QTabWidget* tabs() const { return m_tabs; }
    PhotoPage* photos() const { return m_photos; }
    QPushButton* showPhotosButton() const { return m_btnPhotos; }
    QPushButton* closeButton() const { return m_btnClose; }

    /** Lists the container's published photos (the "图片显示" button). */
    void showPhotos();

    /** This window's text of a container status: 4 reads "开船箱"; other values keep "是". */
    static QString statusText(int xhzt);

    /** Opens the window on the current row of rdm.dy2, modally, and frees it. */
    static void ShowContainerDetail();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void buildGeneralTab(QWidget* page);
    void updatePhotoCaption(int count);

    QTabWidget* m_tabs;
    std::unique_ptr<FieldRows> m_fields;
    QLabel* m_status = nullptr;
    FixedList* m_warehouse = nullptr;
    QDateEdit* m_jcrq = nullptr;
    QDateEdit* m_ccrq = nullptr;
    PhotoPage* m_photos;
    QPushButton* m_btnPhotos;
    QPushButton* m_btnClose;
    int m_xhid = 0;
};

} // namespace qadrex
