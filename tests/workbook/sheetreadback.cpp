#include "sheetreadback.h"

#include "xlsxreadback.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace qadrex::testing {

namespace {

QString asText(const QJsonValue& v) {
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 15);
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

} // namespace

QString SheetReadBack::text(const QString& address) const {
    const QJsonObject c = cell(address);
    const QJsonValue v =
        c.contains(QStringLiteral("formula")) ? c[QStringLiteral("cached")] : c[QStringLiteral("value")];
    if (v.isBool())
        return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    return asText(v);
}

QString SheetReadBack::formula(const QString& address) const {
    QString f = cell(address)[QStringLiteral("formula")].toString();
    if (f.startsWith(u'='))
        f.remove(0, 1);
    return f;
}

QJsonObject SheetReadBack::cell(const QString& address) const {
    return cells[address].toObject();
}

QString SheetReadBack::font(const QString& address, const char* property) const {
    return asText(cell(address)[QStringLiteral("font")].toObject()[QString::fromLatin1(property)]);
}

QString SheetReadBack::align(const QString& address, const char* which) const {
    return asText(cell(address)[QStringLiteral("align")].toObject()[QString::fromLatin1(which)]);
}

QString SheetReadBack::numberFormat(const QString& address) const {
    return cell(address)[QStringLiteral("numFmt")].toString();
}

bool SheetReadBack::framed(const QString& address) const {
    const QJsonArray b = cell(address)[QStringLiteral("border")].toArray();
    return b.size() == 4 && b[0].toString() == u"thin" && b[3].toString() == u"thin";
}

bool SheetReadBack::hidden(int row) const {
    return rows[QString::number(row)].toObject()[QStringLiteral("hidden")].toBool();
}

int SheetReadBack::findRow(const QString& start, int from) const {
    int last = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        bool ok = false;
        const int row =
            it.key().mid(it.key().indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toInt(&ok);
        if (ok)
            last = std::max(last, row);
    }
    for (int row = from; row <= last; ++row)
        if (text(QStringLiteral("A%1").arg(row)).startsWith(start))
            return row;
    return 0;
}

QList<SheetReadBack> ReadWorkbook(const QString& path) {
    QString error;
    const QJsonObject doc = readBackXlsx(path, &error);
    EXPECT_FALSE(doc.isEmpty()) << error.toStdString();
    QList<SheetReadBack> sheets;
    for (const QJsonValue& s : doc[QStringLiteral("sheets")].toArray()) {
        const QJsonObject o = s.toObject();
        SheetReadBack sheet;
        sheet.cells = o[QStringLiteral("cells")].toObject();
        for (const QJsonValue& m : o[QStringLiteral("merges")].toArray())
            sheet.merges << m.toString();
        sheet.rows = o[QStringLiteral("rows")].toObject();
        sheet.widths = o[QStringLiteral("widths")].toObject();
        sheet.page = o[QStringLiteral("page")].toObject();
        sheets << sheet;
    }
    return sheets;
}

} // namespace qadrex::testing
