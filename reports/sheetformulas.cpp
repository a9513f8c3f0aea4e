#include "sheetformulas.h"

#include "formulareferences.h"
#include "planfont.h"
#include "protocol/errors.h"
#include "reportjob.h"
#include "sheetformat.h"
#include "sheetrows.h"
#include "workbook/workbookerror.h"

#include <QDate>
#include <QRegularExpression>

namespace qadrex::report {

namespace {

QString letters(int column) {
    return SheetColumnLetters(column);
}

// A parameter such as "2008-03-05" or "2008/3/5 14:07"; invalid when it is no date.
QDate parameterDate(const QString& text) {
    static const QRegularExpression date(QStringLiteral(
        "^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(\\s+\\d{1,2}:\\d{2}(:\\d{2}(\\.\\d+)?)?)?\\s*$"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace

QString FillFormulaPlaceholders(const QString& text, const SheetGeometry& g) {
    QString out = text;
    out.replace(u'#', QString::number(g.firstDataRow()));
    out.replace(QStringLiteral("rows"), QString::number(g.lastDataRow()));
    out.replace(QStringLiteral("cols"), QString::number(g.lastColumn()));
    out.replace(QStringLiteral("row"), QString::number(g.firstDataRow()));
    return out;
}

QString FillDateParameter(const QString& text, const QStringList& params) {
    const QString first = params.value(0);
    if (first.size() <= 2 || !text.contains(QStringLiteral("v0^")))
        return text;
    const QDate date = parameterDate(first);
    if (!date.isValid())
        return text;
    return QString(text).replace(QStringLiteral("v0^"), date.toString(QStringLiteral("yyyy/MM/dd")));
}

int FixedCellNumber(const QString& text, const SheetGeometry& g) {
    QString filled = text;
    filled.replace(QStringLiteral("rows"), QString::number(g.lastRow()));
    filled.replace(QStringLiteral("cols"), QString::number(g.lastColumn()));
    filled.replace(QStringLiteral("row"), QString::number(g.firstDataRow()));
    filled = EvaluateOffsets(filled);
    bool ok = false;
    const int number = filled.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(filled));
    return number;
}

void WriteFormulaColumns(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    for (int c = 0; c < g.C; ++c) {
        const QString formula = job.columns.formulas.value(c);
        if (formula.isEmpty())
            continue;
        const QString text =
            EvaluateOffsets(FillDateParameter(FillFormulaPlaceholders(formula, g), job.request.params));
        const int column = g.sheetColumn(c);
        const Range first = sheet.cells(g.firstDataRow(), letters(column));
        first.setValue(text);
        if (g.firstDataRow() < g.lastDataRow())
            first.autoFill(sheet.range(first, sheet.cells(g.lastDataRow(), column)), xl::FillCopy);
    }
}

void WriteFixedCells(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    const ReportColumns& columns = job.columns;
    int tails = 0;
    for (qsizetype q = 0; q < columns.fixedValues.size(); ++q) {
        const QString kind = columns.fixedKinds.value(q);
        QString rowText = columns.fixedRows.value(q);
        QString colText = columns.fixedCols.value(q);
        if (rowText.isEmpty()) {
            if (kind == QStringLiteral("头"))
                rowText = QString::number(q + 4);
            else if (kind == QStringLiteral("尾"))
                rowText = QString::number(g.lastRow() + ++tails);
        }
        if (colText.isEmpty())
            colText = QStringLiteral("1");
        const int row = FixedCellNumber(rowText, g);
        const int column = FixedCellNumber(colText, g);
        const Range target = sheet.cells(row, column);
        // head and tail lines reach the sheet as the caller's head and foot lines; only their font is set
        if (kind.isEmpty())
            target.setValue(columns.fixedValues.at(q));
        const QString fontText = columns.fixedFonts.value(q);
        if (fontText.isEmpty())
            continue;
        // the cell font text holds the colour as the spreadsheet takes it
        const PlanFont font = ParseCellFontText(fontText);
        ApplyFont(target, font, std::uint32_t(font.color));
    }
}

void WriteTotals(ReportJob& job, const SheetGeometry& g) {
    Worksheet& sheet = *job.sheet;
    for (int c = 0; c < g.C; ++c) {
        const QString function = SummaryFunctionName(job.columns.totals.value(c));
        if (function.isEmpty())
            continue;
        const QString l = letters(g.sheetColumn(c));
        sheet.cells(g.lastDataRow() + 1, g.sheetColumn(c))
            .setValue(u'=' + function + u'(' + l + QString::number(g.firstDataRow()) + u':' + l +
                      QString::number(g.lastDataRow()) + u')');
    }
}

void WriteSummaryExpressions(ReportJob& job, const SheetGeometry& g, const RowLists& lists) {
    Worksheet& sheet = *job.sheet;
    const ReportColumns& columns = job.columns;
    for (qsizetype q = 0; q < columns.exprValues.size(); ++q) {
        const int row = g.lastRow() + g.K + int(q) + 1;
        const Range scratch = sheet.range(QStringLiteral("b") + QString::number(row));
        QString text = columns.exprCaptions.value(q);
        const QString expression = EvaluateOffsets(FillFormulaPlaceholders(columns.exprValues.at(q), g));
        const QStringList values = std::size_t(q) < lists.expressions.size()
                                       ? lists.expressions[std::size_t(q)].sorted()
                                       : QStringList();
        for (const QString& v : values) {
            scratch.clearContents();
            try {
                scratch.setFormulaArray(u'=' + QString(expression).replace(u'?', v));
            } catch (const WorkbookError&) {
                // a value the expression cannot take leaves its result empty
            }
            text += v + u'x' + sheet.cells(row, 2).valueText() + QStringLiteral("  ");
        }
        scratch.clearContents();
        sheet.cells(row, 1).setValue(text);
    }
}

void AddPlanMacros(ReportJob& job, const SheetGeometry& g) {
    const ReportColumns& columns = job.columns;
    if (columns.macroNames.isEmpty())
        return;
    QStringList notRun;
    for (qsizetype q = 0; q < columns.macroNames.size(); ++q) {
        QString body = columns.macroTexts.value(q);
        body.replace(QStringLiteral("[rows]"), QString::number(g.lastDataRow()));
        body.replace(QStringLiteral("[cols]"), QString::number(g.lastColumn()));
        body.replace(QStringLiteral("[row]"), QString::number(g.firstDataRow()));
        body = EvaluateOffsets(body);
        const QString& name = columns.macroNames.at(q);
        job.book.addMacro(name, QStringLiteral("Sub ") + name + QStringLiteral("()\r") + body +
                                    QStringLiteral("\rEnd Sub"));
        if (!job.book.runMacro(QStringLiteral("module.") + name))
            notRun << name;
    }
    if (notRun.isEmpty() || job.macrosReported)
        return;
    job.macrosReported = true;
    job.tell(kMacrosNotRunMessage + notRun.join(QStringLiteral("、")), Dialogs::Icon::Warning);
}

} // namespace qadrex::report
