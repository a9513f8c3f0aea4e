#include "packinglist.h"

#include "core/text.h"
#include "dataset/clientdataset.h"
#include "protocol/errors.h"
#include "reports/reportprint.h"
#include "server/dataaccess.h"
#include "server/lookups.h"
#include "server/rdm.h"
#include "windowprint.h"

#include <optional>

namespace qadrex {

namespace {

const QString kCategory = QStringLiteral("装箱单");
const QString kNumberKind = QStringLiteral("cc");

DataModule& module() {
    DataModule* m = rdm();
    if (!m)
        throw TransportError(QStringLiteral("服务器连接失败."));
    return *m;
}

QString text(ClientDataSet& ds, const QString& column) {
    if (ds.isEmpty() || ds.currentRow() < 0)
        return {};
    const std::optional<Field> field = ds.findField(column);
    return field ? field->asString() : QString();
}

// A column of the row a dataset holds; nullopt when the dataset has no such column.
std::optional<QString> columnValue(ClientDataSet& ds, const QString& column) {
    if (!ds.isOpen())
        return std::nullopt;
    const std::optional<Field> field = ds.findField(column);
    if (!field)
        return std::nullopt;
    return ds.isEmpty() ? QString() : field->asString();
}

QString templatesQuery(const QString& plan, const QString& placement) {
    return QStringLiteral("select * from pp2string where lb='") + kCategory + QStringLiteral("' and mc='") +
           QuoteSql(plan) + QStringLiteral("' and preaded='") + placement + u'\'';
}

// The container's print row into dt2 and the forwarder's first named contact into dt3.
void readTemplateSources(DataModule& m, const QString& xhid, const QString& hdid) {
    OpenDataSet(m.dt2, QStringLiteral("select * from vwxhprint where xhid=") + xhid);
    OpenDataSet(m.dt3, QStringLiteral("select top 1 * from wlhlxr where wlhid=") + hdid +
                           QStringLiteral(" and lxr<>''"));
}

QString withCode(const QString& port) {
    const QString code = PortCode(port);
    return code.isEmpty() ? port : port + u'(' + code + u')';
}

QStringList filledTemplates(ClientDataSet& templates) {
    QStringList lines;
    for (templates.first(); !templates.eof(); templates.next())
        lines << FillTemplateLine(templates.fieldByName(QStringLiteral("value")).asString());
    return lines;
}

} // namespace

QStringList PackingTailLines(bool withNumber) {
    if (withNumber)
        return {QString(), kPackingTailWithNumber};
    return {QString(), kPackingTailSignatures, kPackingTailDispatch};
}

QString FillTemplateLine(const QString& line) {
    DataModule& m = module();
    // One pass from the left: a value is never searched again, so a value holding a placeholder
    // of its own cannot make the line grow forever.
    QString out;
    qsizetype pos = 0;
    while (pos < line.size()) {
        const qsizetype open = line.indexOf(u'[', pos);
        const qsizetype close = open < 0 ? -1 : line.indexOf(u']', open + 1);
        if (open < 0 || close < 0)
            break;
        const QString name = line.mid(open + 1, close - open - 1);
        std::optional<QString> value;
        if (!name.isEmpty()) {
            value = columnValue(m.dt2, name);
            if (!value)
                value = columnValue(m.dt3, name);
        }
        if (!value) {
            // not a column of either row: the text stays as written
            out += line.mid(pos, open + 1 - pos);
            pos = open + 1;
            continue;
        }
        out += line.mid(pos, open - pos) + *value;
        pos = close + 1;
    }
    return out + line.mid(pos);
}

void PrintPackingList(const QString& plan) {
    DataModule& m = module();
    ClientDataSet& container = m.dy2;
    if (!container.isOpen() || container.isEmpty() || container.currentRow() < 0)
        return;
    const QString xhid = text(container, QStringLiteral("xhid"));
    const QString hdid = text(container, QStringLiteral("hdid"));

    QStringList heads;
    const QString prefix = IsoText(kNumberKind);
    if (!prefix.isEmpty()) {
        OpenDataSet(m.dt1, QStringLiteral("select count(1) from pp1 where lb='") + kCategory +
                               QStringLiteral("' and mc='") + QuoteSql(plan) + u'\'');
        const int columns = m.dt1.isEmpty() ? 0 : m.dt1.fields(0).asInteger();
        const QString indent(std::max(0, columns - 4), u'\t');
        // the number is used up even when the print fails later, as a paper form would be
        const QString number = NextIsoNumber(kNumberKind);
        heads << indent + prefix << indent + QStringLiteral("编号:") + number;
        SaveIsoNumber(kNumberKind, number.mid(2));
    }

    OpenDataSet(m.dt1, templatesQuery(plan, QStringLiteral("头")));
    if (m.dt1.isEmpty()) {
        QString discharge = text(container, QStringLiteral("xhxhg"));
        if (discharge.isEmpty())
            discharge = text(m.dy3, QStringLiteral("xhg"));
        QString transit = text(container, QStringLiteral("xhzzg"));
        if (transit.isEmpty())
            transit = text(m.dy3, QStringLiteral("zzg"));
        const auto c = [&](const char* column) { return text(container, QString::fromLatin1(column)); };
        heads << QStringLiteral("货代:") + c("hd") + QStringLiteral("  船名(中):") + c("zwm") +
                     QStringLiteral("  船名(英):") + c("ywm") + QStringLiteral("  航次:") + c("hc") +
                     QStringLiteral(" 提箱地点:") + c("txdd") + QStringLiteral(" 码头代码:") + c("mtdm");
        heads << QStringLiteral("箱号:") + c("xh") + QStringLiteral("  封号:") + c("fh") +
                     QStringLiteral("  箱型:") + c("xx") + QStringLiteral("  箱属:") + c("xs") +
                     QStringLiteral("  卸货港:") + withCode(discharge) + QStringLiteral("  中转港:") +
                     withCode(transit);
    } else {
        readTemplateSources(m, xhid, hdid);
        heads << filledTemplates(m.dt1);
    }

    const QString prefixNow = IsoText(kNumberKind);
    QStringList tails;
    OpenDataSet(m.dt1, templatesQuery(plan, QStringLiteral("尾")));
    if (m.dt1.isEmpty()) {
        tails = PackingTailLines(!prefixNow.isEmpty());
    } else {
        // IsoText read into dt2, so the print row is usually gone by now
        if (!m.dt2.findField(QStringLiteral("xhgdm")))
            readTemplateSources(m, xhid, hdid);
        tails = filledTemplates(m.dt1);
    }

    PrintRequest request;
    request.masterFilter = QStringLiteral("xhid=") + xhid;
    request.attachFilter = QStringLiteral("xhid=") + xhid + QStringLiteral(" and fylb='xh'");
    request.category = kCategory;
    request.planName = plan;
    request.headLines = heads;
    request.footLines = tails;
    request.workSet = &m.dt1;
    request.planSet = &m.dt2;
    PrintFromWindow(request);
}

} // namespace qadrex
