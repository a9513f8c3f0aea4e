#pragma once

#include <QDialog>

class QBoxLayout;
class QPushButton;
class QTabWidget;

namespace qadrex {

class PhotoPage;

/**
 * A modal detail window with tabs whose last tab lists the record's published photos: the
 * "图片显示" button (visible only on that tab), "关闭(&C)", the photo count in the tab caption and
 * the photo folder, removed on closing.
 */
class PhotoTabWindow : public QDialog {
    Q_OBJECT

public:
    /** kind is the photo kind of the record: 0 warehouse-in, 1 container. */
    PhotoTabWindow(const QString& title, int photoKind, QWidget* parent = nullptr);
    ~PhotoTabWindow() override;

    QTabWidget* tabs() const { return m_tabs; }
    PhotoPage* photos() const { return m_photos; }
    QPushButton* showPhotosButton() const { return m_btnPhotos; }
    QPushButton* closeButton() const { return m_btnClose; }

    /** Lists the record's published photos of the window's kind (the "图片显示" button). */
    void showPhotos();

protected:
    /** The record the photos belong to (jcid or xhid). */
    virtual int photoOwner() const = 0;
    /** Adds the photos tab (after the window's own tabs). */
    void addPhotoTab();
    /** Puts a button between "图片显示" and "关闭(&C)". */
    void addButton(QPushButton* button);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

public Q_SLOTS:
    void done(int result) override;

private:
    void updatePhotoCaption(int count);

    int m_photoKind;
    QTabWidget* m_tabs;
    PhotoPage* m_photos;
    QBoxLayout* m_buttons;
    QPushButton* m_btnPhotos;
    QPushButton* m_btnClose;
};

} // namespace qadrex
