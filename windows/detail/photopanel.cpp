#include "photopanel.h"

#include "readonlybox.h"

#include <QBuffer>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

namespace qadrex {

namespace {

const char* const kTagProperty = "Tag";

} // namespace

PhotoImage::PhotoImage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(1, 1);
}

void PhotoImage::setPictureData(const QByteArray& bytes) {
    m_data = bytes;
    m_picture = QImage();
    m_readable = PictureIsReadable(bytes);
    m_decoded = !m_readable;
    update();
}

void PhotoImage::setPicture(const QImage& image) {
    m_data.clear();
    m_picture = image;
    m_readable = !image.isNull();
    m_decoded = true;
    update();
}

void PhotoImage::decode() const {
    if (m_decoded)
        return;
    m_decoded = true;
    // Decoded at most at the frame's size (196 x 146): the JPEG decoder then scales while decoding.
    m_picture = DecodePicture(m_data, QSize(196, 146));
}

QImage PhotoImage::picture() const {
    decode();
    return m_picture;
}

bool PhotoImage::isEmpty() const {
    if (!m_readable)
        return true;
    return m_decoded && m_picture.isNull();
}

void PhotoImage::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}

void PhotoImage::paintEvent(QPaintEvent*) {
    decode();
    if (m_picture.isNull())
        return;
    // Stretched into the frame but kept in proportion, so goods and containers are not distorted.
    const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_picture);
}

bool PictureIsReadable(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}

QImage DecodePicture(const QByteArray& bytes, const QSize& frame) {
    // Bytes that are no readable picture give an empty image instead of an error.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (frame.isValid() && full.isValid() && (full.width() > frame.width() || full.height() > frame.height()))
        reader.setScaledSize(full.scaled(frame, Qt::KeepAspectRatio));
    return reader.read();
}

PhotoPanel::PhotoPanel(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    resize(693, 153);

    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::NoFrame);
    m_frame->setGeometry(0, 2, 200, 149);
    m_scrollArea = new QScrollArea(m_frame);
    m_scrollArea->setGeometry(1, 1, 196, 146);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameStyle(QFrame::NoFrame);
    m_image = new PhotoImage;
    m_scrollArea->setWidget(m_image);

    addLabel(QStringLiteral("拍摄人"), 216, 12);
    addLabel(QStringLiteral("拍摄时间"), 399, 12);
    m_publishedLabel = addLabel(QStringLiteral("是否公开"), 579, 12);
    m_publishedLabel->hide();
    addLabel(QStringLiteral("备注"), 216, 40);
    addLabel(QStringLiteral("输入人"), 216, 68);
    addLabel(QStringLiteral("输入日期"), 399, 68);
    addLabel(QStringLiteral("修改人"), 216, 96);
    addLabel(QStringLiteral("修改日期"), 399, 96);
    m_numberLabel = addLabel(QStringLiteral("序号"), 216, 121);
    m_sizeLabel = addLabel(QStringLiteral("大小"), 216, 138);

    m_photographerEdit = addBox(256, 8, 97, true);
    m_photoTimeEdit = addBox(456, 8, 121, false);
    m_remarkEdit = addBox(256, 36, 417, true);
    m_enteredByEdit = addBox(256, 64, 121, false);
    m_enteredOnEdit = addBox(456, 64, 217, false);
    m_changedByEdit = addBox(256, 92, 121, false);
    m_changedOnEdit = addBox(456, 92, 217, false);

    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(208, 114, 474, 14);

    m_emailButton = addButton(QStringLiteral("Email"), 286);
    m_saveAsButton = addButton(QStringLiteral("另存为.."), 351);
    m_selectButton = addButton(QStringLiteral("选择图片"), 417);
    m_refreshButton = addButton(QStringLiteral("刷新(&R)"), 482);
    m_updateButton = addButton(QStringLiteral("修改(&U)"), 548);
    m_deleteButton = addButton(QStringLiteral("删除(&D)"), 614);
}

PhotoPanel::~PhotoPanel() = default;

int PhotoPanel::buttonTag(const QPushButton* button) {
    return button == nullptr ? 0 : button->property(kTagProperty).toInt();
}

void PhotoPanel::setButtonTag(QPushButton* button, int pictureId) {
    button->setProperty(kTagProperty, pictureId);
}

QLabel* PhotoPanel::addLabel(const QString& text, int left, int top) {
    auto* label = new QLabel(text, this);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* PhotoPanel::addBox(int left, int top, int width, bool tabStop) {
    // The boxes accept typing like the original control, but nothing typed is ever stored.
    auto* box = new QLineEdit(this);
    SetButtonFaceColor(box);
    box->setGeometry(left, top, width, 21);
    if (!tabStop)
        box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QPushButton* PhotoPanel::addButton(const QString& text, int left) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(left, 122, 61, 25);
    return button;
}

} // namespace qadrex
