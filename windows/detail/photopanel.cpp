#include "photopanel.h"

#include "readonlybox.h"
#include "widgets/fontscale.h"

#include <QBuffer>
#include <QImageReader>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <algorithm>

namespace qadrex {

namespace {

const char* const kTagProperty = "Tag";

} // namespace

PhotoImage::PhotoImage(QWidget* parent) : QWidget(parent) {
    // Opaque: every paint covers the whole frame, so an empty picture paints empty rather than
    // leaving the pixels of what was there before (a reloaded photo, a scrolled-by panel).
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    // Decoded at most at the frame's size: the JPEG decoder then scales while decoding.
    m_picture = DecodePicture(m_data, size().expandedTo(QSize(196, 146)));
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
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (m_picture.isNull())
        return;
    // Stretched into the frame but kept in proportion, so goods and containers are not distorted.
    const QSize shown = m_picture.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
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
    // The layout's pixels were made for a smaller font; every place and size grows with the font.
    resize(ScaledPixels(693, this), ScaledPixels(153, this));

    m_frame = new QFrame(this);
    m_frame->setFrameStyle(QFrame::NoFrame);
    m_frame->setGeometry(ScaledRect(QRect(0, 2, 200, 149), this));
    m_scrollArea = new QScrollArea(m_frame);
    m_scrollArea->setGeometry(ScaledRect(QRect(1, 1, 196, 146), this));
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
    // Number and size take the room up to the first button: "序号:236", "大小:2048K".
    m_numberLabel = addLabel(QStringLiteral("序号"), 216, 121, 68);
    m_sizeLabel = addLabel(QStringLiteral("大小"), 216, 138, 68);

    m_photographerEdit = addBox(256, 8, 97, true);
    m_photoTimeEdit = addBox(456, 8, 121, false);
    m_remarkEdit = addBox(256, 36, 417, true);
    m_enteredByEdit = addBox(256, 64, 121, false);
    m_enteredOnEdit = addBox(456, 64, 217, false);
    m_changedByEdit = addBox(256, 92, 121, false);
    m_changedOnEdit = addBox(456, 92, 217, false);

    auto* bevel = new QFrame(this);
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(ScaledRect(QRect(208, 114, 474, 14), this));

    m_emailButton = addButton(QStringLiteral("Email"), 286);
    m_saveAsButton = addButton(QStringLiteral("另存为.."), 351);
    m_selectButton = addButton(QStringLiteral("选择图片"), 417);
    m_refreshButton = addButton(QStringLiteral("刷新(&R)"), 482);
    m_updateButton = addButton(QStringLiteral("修改(&U)"), 548);
    m_deleteButton = addButton(QStringLiteral("删除(&D)"), 614);
}

void PhotoPanel::setBoxText(QLineEdit* box, const QString& text) {
    box->setText(text);
    // The start of a value is what identifies it ("2026-12-13 08:55:00", not "026-12-13 ...").
    box->setCursorPosition(0);
}

PhotoPanel::~PhotoPanel() = default;

int PhotoPanel::buttonTag(const QPushButton* button) {
    return button == nullptr ? 0 : button->property(kTagProperty).toInt();
}

void PhotoPanel::setButtonTag(QPushButton* button, int pictureId) {
    button->setProperty(kTagProperty, pictureId);
}

QLabel* PhotoPanel::addLabel(const QString& text, int left, int top, int width) {
    auto* label = new QLabel(text, this);
    label->move(ScaledPixels(left, this), ScaledPixels(top, this));
    label->adjustSize();
    if (width > 0)
        label->resize(std::max(label->width(), ScaledPixels(width, this)), label->height());
    return label;
}

QLineEdit* PhotoPanel::addBox(int left, int top, int width, bool tabStop) {
    // The boxes accept typing like the original control, but nothing typed is ever stored.
    auto* box = new QLineEdit(this);
    SetButtonFaceColor(box);
    box->setGeometry(ScaledRect(QRect(left, top, width, 21), this));
    if (!tabStop)
        box->setFocusPolicy(Qt::ClickFocus);
    return box;
}

QPushButton* PhotoPanel::addButton(const QString& text, int left) {
    auto* button = new QPushButton(text, this);
    button->setGeometry(ScaledRect(QRect(left, 122, 61, 25), this));
    return button;
}

} // namespace qadrex
