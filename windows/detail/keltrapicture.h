#pragma once

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QScrollArea;

namespace qadrex {

/**
 * The picture of a photo panel: scaled into its frame and centred; a double-click is reported.
 * The bytes are decoded when the picture is first painted or asked for, so a long list of photos
 * only decodes what is looked at.
 */
class PhotoImage : public QWidget {
    Q_OBJECT

public:
    explicit PhotoImage(QWidget* parent = nullptr);

    /** Shows the picture in bytes; bytes that are not a readable picture leave it empty. */
    void setPictureData(const QByteArray& bytes);
    /** Shows an image; a null image empties the picture. */
    void setPicture(const QImage& image);
    /** The picture as shown (decoded now if it was not yet); null when empty. */
    QImage picture() const;
    bool isEmpty() const;

Q_SIGNALS:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void decode() const;

    QByteArray m_data;
    mutable QImage m_picture;
    mutable bool m_decoded = true;
    bool m_readable = false;
};

/** One photo of a record: the picture in a small frame, its recorded data and its buttons. */
class TKeltraPicture : public QFrame {
    Q_OBJECT

public:
    explicit TKeltraPicture(QWidget* parent = nullptr);
    ~TKeltraPicture() override;

    QFrame* pn() const { return m_pn; }
    QScrollArea* scr() const { return m_scr; }
    PhotoImage* image() const { return m_image; }
    QLabel* lbx() const { return m_lbx; }
    QLabel* lbsize() const { return m_lbsize; }
    QLineEdit* edtpicry() const { return m_edtpicry; }
    QLineEdit* edtpictime() const { return m_edtpictime; }
    QLineEdit* edtbz() const { return m_edtbz; }
    QLineEdit* edtsrr() const { return m_edtsrr; }
    QLineEdit* edtsrrq() const { return m_edtsrrq; }
    QLineEdit* edtxgr() const { return m_edtxgr; }
    QLineEdit* edtxgrq() const { return m_edtxgrq; }
    QPushButton* btnemail() const { return m_btnemail; }
    QPushButton* btnsaveas() const { return m_btnsaveas; }
    QPushButton* btnselect() const { return m_btnselect; }
    QPushButton* btnrefresh() const { return m_btnrefresh; }
    QPushButton* btnupdate() const { return m_btnupdate; }
    QPushButton* btndelete() const { return m_btndelete; }
    /** The "是否公开" label, hidden. */
    QLabel* publishedLabel() const { return m_publishedLabel; }

    /** The panel's number in its list (1 for the first). */
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    /** The photo id carried by a button (its tag); 0 when none was stored. */
    static int buttonTag(const QPushButton* button);
    /** Stores a photo id as a button's tag. */
    static void setButtonTag(QPushButton* button, int pictureId);

private:
    QLabel* addLabel(const QString& text, int left, int top);
    QLineEdit* addBox(int left, int top, int width, bool tabStop);
    QPushButton* addButton(const QString& text, int left);

    QFrame* m_pn;
    QScrollArea* m_scr;
    PhotoImage* m_image;
    QLabel* m_publishedLabel = nullptr;
    QLabel* m_lbx;
    QLabel* m_lbsize;
    QLineEdit* m_edtpicry;
    QLineEdit* m_edtpictime;
    QLineEdit* m_edtbz;
    QLineEdit* m_edtsrr;
    QLineEdit* m_edtsrrq;
    QLineEdit* m_edtxgr;
    QLineEdit* m_edtxgrq;
    QPushButton* m_btnemail;
    QPushButton* m_btnsaveas;
    QPushButton* m_btnselect;
    QPushButton* m_btnrefresh;
    QPushButton* m_btnupdate;
    QPushButton* m_btndelete;
    int m_tag = 0;
};

/** Whether bytes hold a picture that can be read (checks its header only). */
bool PictureIsReadable(const QByteArray& bytes);

/**
 * Loads picture bytes as an image no larger than frame (kept in proportion; an invalid frame keeps
 * the full size); a null image for bytes that are not a readable picture.
 */
QImage DecodePicture(const QByteArray& bytes, const QSize& frame = QSize());

} // namespace qadrex
