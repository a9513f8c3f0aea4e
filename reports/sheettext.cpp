#include "sheettext.h"

namespace qadrex::report {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

} // namespace

QString TitleText(const QString& title) {
    QString text = title;
    while (text.endsWith(kLineEnd))
        text.chop(2);
    return text;
}

QString TitleLine(const QString& title, const QString& titlePrefix, const QString& planName,
                  bool attachment) {
    if (attachment)
        return {};
    const QString text = TitleText(title);
    if (text.isEmpty())
        return titlePrefix + planName;
    return QString(text).replace(kLineEnd, QStringLiteral(" "));
}

QString CaptionRow(const QString& captions, bool rowNumbers, bool englishCaptions) {
    if (!rowNumbers)
        return captions;
    return (englishCaptions ? QStringLiteral("No.\t") : QStringLiteral("序号\t")) + captions;
}

QString HeadBlock(const QString& titleLine, const QStringList& headLines, const QString& captionRow) {
    QString block = titleLine + kLineEnd + kLineEnd;
    for (const QString& line : headLines)
        block += kLineEnd + line;
    return block + kLineEnd + captionRow + kLineEnd;
}

void DataLine(QString& line, int rowNumber, const QStringList& values) {
    line.clear();
    if (rowNumber > 0) {
        line += QString::number(rowNumber);
        line += u'\t';
    }
    for (const QString& value : values) {
        line += value;
        line += u'\t';
    }
    line += kLineEnd;
}

QString CountLine(const QString& caption, const QString& letters, int first, int last,
                  const QStringList& values) {
    const QString range = letters + QString::number(first) + u':' + letters + QString::number(last);
    QStringList items;
    for (const QString& v : values)
        items << v + QStringLiteral("x\"&countif(") + range + QStringLiteral(",\"") + v +
                     QStringLiteral("\")");
    return QStringLiteral("=\"") + caption + items.join(QStringLiteral("&\"  \"&\""));
}

QString ListerLine(const QString& userName, bool englishCaptions, const QDateTime& time) {
    const QString when = time.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
    if (englishCaptions)
        return QStringLiteral("Lister:") + userName +
               QStringLiteral("          Assessor：         DateTime:") + when;
    return QStringLiteral("制表:") + userName + QStringLiteral("           审核：         制表时间:") + when;
}

int BlankRowCount(const QStringList& fixedRows, int footLines, int totalRow, int countRows) {
    int rows = 0;
    for (const QString& text : fixedRows) {
        if (!text.contains(QStringLiteral("rows")))
            continue;
        bool ok = false;
        const int n = text.mid(5).trimmed().toInt(&ok);
        if (ok && n > rows)
            rows = n;
    }
    if (rows <= 0)
        return 0;
    rows -= footLines;
    if (rows > 0 && totalRow == 1)
        --rows;
    if (rows > 0 && countRows > 0)
        --rows;
    return rows < 1 ? 0 : rows;
}

QString TailBlock(bool totalRow, const QStringList& countLines, int expressionRows,
                  const QStringList& footLines, bool attachment, int blankRows, const QString& listerLine) {
    QString block;
    if (totalRow)
        block += QStringLiteral("合计") + kLineEnd;
    for (const QString& line : countLines)
        block += line + kLineEnd;
    for (int i = 0; i < expressionRows; ++i)
        block += kLineEnd;
    for (const QString& line : footLines)
        block += line + kLineEnd;
    if (!attachment)
        block += QString(blankRows, u'\r') + listerLine;
    return block;
}

} // namespace qadrex::report
