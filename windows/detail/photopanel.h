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
class PhotoPanel : public QFrame {
    Q_OBJECT

public:
    explicit PhotoPanel(QWidget* parent = nullptr);
    ~PhotoPanel() override;

    QFrame* frame() const { return m_frame; }
    QScrollArea* scrollArea() const { return m_scrollArea; }
    PhotoImage* image() const { return m_image; }
    QLabel* numberLabel() const { return m_numberLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    QLineEdit* photographerEdit() const { return m_photographerEdit; }
    QLineEdit* photoTimeEdit() const { return m_photoTimeEdit; }
    QLineEdit* remarkEdit() const { return m_remarkEdit; }
    QLineEdit* enteredByEdit() const { return m_enteredByEdit; }
    QLineEdit* enteredOnEdit() const { return m_enteredOnEdit; }
    QLineEdit* changedByEdit() const { return m_changedByEdit; }
    QLineEdit* changedOnEdit() const { return m_changedOnEdit; }
    QPushButton* emailButton() const { return m_emailButton; }
    QPushButton* saveAsButton() const { return m_saveAsButton; }
    QPushButton* selectButton() const { return m_selectButton; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    QPushButton* updateButton() const { return m_updateButton; }
    QPushButton* deleteButton() const { return m_deleteButton; }
    /** The "是否公开" label, hidden. */
    QLabel* publishedLabel() const { return m_publishedLabel; }

    /** The panel's number in its list (1 for the first). */
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    /** The photo id carried by a button (its tag); 0 when none was stored. */
    static int buttonTag(const QPushButton* button);
    /** Stores a photo id as a button's tag. */
    static void setButtonTag(QPushButton* button, int pictureId);
    /** Shows a value in one of the boxes from its start. */
    static void setBoxText(QLineEdit* box, const QString& text);

private:
    QLabel* addLabel(const QString& text, int left, int top, int width = 0);
    QLineEdit* addBox(int left, int top, int width, bool tabStop);
    QPushButton* addButton(const QString& text, int left);

    QFrame* m_frame;
    QScrollArea* m_scrollArea;
    PhotoImage* m_image;
    QLabel* m_publishedLabel = nullptr;
    QLabel* m_numberLabel;
    QLabel* m_sizeLabel;
    QLineEdit* m_photographerEdit;
    QLineEdit* m_photoTimeEdit;
    QLineEdit* m_remarkEdit;
    QLineEdit* m_enteredByEdit;
    QLineEdit* m_enteredOnEdit;
    QLineEdit* m_changedByEdit;
    QLineEdit* m_changedOnEdit;
    QPushButton* m_emailButton;
    QPushButton* m_saveAsButton;
    QPushButton* m_selectButton;
    QPushButton* m_refreshButton;
    QPushButton* m_updateButton;
    QPushButton* m_deleteButton;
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
