#include "workbook.h"

#include "formulaeval.h"
#include "workbookerror.h"
#include "xlsxoutput.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cmath>

namespace qadrex {

namespace {

// Formula chains deeper than this are evaluated in row order first instead of recursing further.
constexpr int kMaxDepth = 400;

struct TooDeep {};

quint64 valueKey(int sheet, int row, int col) {
    return (quint64(sheet) << 40) | (quint64(row) << 16) | quint64(col);
}

} // namespace

Workbook::Workbook() {
    m_sheets.push_back(std::make_unique<Worksheet>(this, 0, QStringLiteral("Sheet1")));
}

Workbook::~Workbook() = default;

Worksheet& Workbook::worksheets(int n) {
    if (n < 1 || n > kMaxSheets)
        throw WorkbookError(QStringLiteral("there is no worksheet %1").arg(n));
    while (int(m_sheets.size()) < n) {
        const int index = int(m_sheets.size());
        m_sheets.push_back(
            std::make_unique<Worksheet>(this, index, QStringLiteral("Sheet%1").arg(index + 1)));
    }
    return *m_sheets[std::size_t(n - 1)];
}

Worksheet* Workbook::sheetByName(const QString& name) const {
    for (const auto& s : m_sheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

void Workbook::setClipboard(Worksheet* sheet, const CellRect& rect) {
    m_clipSheet = sheet;
    m_clipRect = rect;
}

std::optional<std::pair<Worksheet*, CellRect>> Workbook::clipboard() const {
    if (!m_clipSheet)
        return std::nullopt;
    return std::make_pair(m_clipSheet, m_clipRect);
}

void Workbook::invalidateValues() {
    if (!m_values.empty())
        m_values.clear();
}

Value Workbook::formulaValue(const Worksheet& sheet, int row, int col, const Cell& cell) const {
    const quint64 key = valueKey(sheet.index(), row, col);
    if (const auto it = m_values.find(key); it != m_values.end())
        return it->second;
    if (m_evaluating.count(key))
        return Value::unsupported(); // a circular reference has no value here
    if (m_depth >= kMaxDepth)
        throw TooDeep{};
    const EvalContext ctx{&sheet, row, col, cell.arrayFormula};
    m_evaluating.insert(key);
    ++m_depth;
    Value v;
    try {
        v = evaluateFormula(cell.text, ctx);
    } catch (const TooDeep&) {
        m_evaluating.erase(key);
        --m_depth;
        if (m_depth > 0)
            throw;
        if (m_settling)
            return Value::unsupported();
        // a long chain (running totals): settle the sheet's formulas from the top down, then retry
        m_settling = true;
        for (int r = 1; r <= sheet.rowCount(); ++r) {
            const auto& cells = sheet.rowAt(r).cells;
            for (std::size_t c = 0; c < cells.size(); ++c)
                if (cells[c].kind == CellKind::Formula)
                    formulaValue(sheet, r, int(c + 1), cells[c]);
        }
        m_settling = false;
        return formulaValue(sheet, row, col, cell);
    }
    m_evaluating.erase(key);
    --m_depth;
    if (v.kind == Value::Kind::Array)
        v = v.rows > 0 && v.cols > 0 ? Value(v.at(0, 0)) : Value();
    if (v.kind == Value::Kind::Empty)
        v = Value::num(0); // a formula showing an empty cell shows 0
    if (v.kind == Value::Kind::Number && !std::isfinite(v.number))
        v = Value::error(QStringLiteral("#NUM!"));
    m_values.emplace(key, v);
    return v;
}

void Workbook::rewriteAllFormulas(
    const std::function<RefEdit(const Worksheet&, int, int, const FormulaRef&)>& edit) {
    for (auto& sheet : m_sheets) {
        const Worksheet& owner = *sheet;
        sheet->rewriteFormulas([&](int row, int col, const QString& formula) {
            return rewriteFormulaRefs(formula,
                                      [&](const FormulaRef& ref) { return edit(owner, row, col, ref); });
        });
    }
    invalidateValues();
}

QStringList Workbook::uncomputedFunctions() const {
    return QStringList(m_uncomputed.begin(), m_uncomputed.end());
}

void Workbook::addMacro(const QString& name, const QString& code) {
    m_macros.push_back({name, code});
}

bool Workbook::runMacro(const QString&) const {
    return false;
}

bool Workbook::saveAs(const QString& path, QString* error) const {
    return writeXlsx(*this, path, error);
}

QString Workbook::defaultReportFolder() {
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return QDir(docs).filePath(QStringLiteral("qadrex reports"));
}

QString Workbook::reportFileName(const QString& category, const QString& plan, const QDateTime& time) {
    // names come from the plan tables: keep them from leaving the folder or breaking the name
    auto clean = [](QString s) {
        for (QChar& c : s)
            if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
                c = u'_';
        s = s.trimmed();
        while (s.startsWith(u'.'))
            s.remove(0, 1);
        return s.left(60);
    };
    QStringList parts;
    for (const QString& p : {clean(category), clean(plan)})
        if (!p.isEmpty())
            parts << p;
    parts << time.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    return parts.join(u'_') + QStringLiteral(".xlsx");
}

ShowResult Workbook::show(const QString& folder, const QString& category, const QString& plan,
                          const QDateTime& time) const {
    ShowResult r;
    const QString dir = folder.isEmpty() ? defaultReportFolder() : folder;
    if (!QDir().mkpath(dir)) {
        r.error = QStringLiteral("cannot create folder %1").arg(dir);
        return r;
    }
    QString path = QDir(dir).filePath(reportFileName(category, plan, time));
    // two prints within one second must not overwrite each other
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = QDir(dir).filePath(reportFileName(category, plan, time).chopped(5) +
                                  QStringLiteral("-%1.xlsx").arg(n));
    r.path = QDir::toNativeSeparators(path);
    r.saved = saveAs(path, &r.error);
    if (r.saved && m_openHook)
        r.opened = m_openHook(path);
    return r;
}

} // namespace qadrex
