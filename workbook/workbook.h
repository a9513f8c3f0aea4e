#pragma once

#include "formulatokens.h"
#include "range.h"
#include "style.h"
#include "worksheet.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qadrex {

/** A macro of a print plan, kept with the workbook because nothing here can run it. */
struct WorkbookMacro {
    QString name;
    QString code;
};

/** Where Show put the workbook and whether a program opened it. */
struct ShowResult {
    bool saved = false;
    bool opened = false;
    QString path;
    QString error;
};

/** Opens a saved file with the desktop's default program; returns false when nothing could. */
using OpenFileHook = std::function<bool(const QString& path)>;

/** A workbook of worksheets with Excel's automation operations, a formula evaluator and .xlsx output. */
class Workbook {
public:
    /** A workbook with one sheet, "Sheet1", active. */
    Workbook();
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    /** Most sheets a workbook holds here. */
    static constexpr int kMaxSheets = 255;
    /** Worksheets(n), 1-based; sheets up to n are added when missing; n outside 1..kMaxSheets throws
     * WorkbookError. */
    Worksheet& worksheets(int n);
    /** Number of sheets. */
    int worksheetCount() const { return int(m_sheets.size()); }
    /** ActiveSheet. */
    Worksheet& activeSheet() { return *m_sheets[std::size_t(m_active)]; }
    /** The sheet of that name, or nullptr. */
    Worksheet* sheetByName(const QString& name) const;

    /** SaveAs: writes the workbook as .xlsx; on failure returns false and sets `error`. */
    bool saveAs(const QString& path, QString* error = nullptr) const;
    /** Visible := true: saves under `folder` as "<category>_<plan>_<time>.xlsx" and opens it. */
    ShowResult show(const QString& folder, const QString& category, const QString& plan,
                    const QDateTime& time = QDateTime::currentDateTime()) const;
    /** Sets the function that opens a saved workbook (the desktop's default program). */
    void setOpenFileHook(OpenFileHook hook) { m_openHook = std::move(hook); }

    /** Adds a plan macro to the workbook's record (VBComponents.Add + AddFromString). */
    void addMacro(const QString& name, const QString& code);
    /** The macros kept; none of them was run. */
    const std::vector<WorkbookMacro>& macros() const { return m_macros; }
    /** Run: macros cannot run here; returns false so the caller reports it. */
    bool runMacro(const QString& name) const;

    /** The report folder used when the caller has none: Documents/qadrex reports. */
    static QString defaultReportFolder();
    /** "<category>_<plan>_<yyyyMMdd-hhmmss>.xlsx" with characters unsafe in file names replaced. */
    static QString reportFileName(const QString& category, const QString& plan, const QDateTime& time);

    // --- used by Worksheet and Range ---
    StylePool& styles() { return m_styles; }
    const StylePool& styles() const { return m_styles; }
    void setActive(int index) { m_active = index; }
    /** Copy puts a range here; nullptr ends the copy mode (Application.CutCopyMode = False). */
    void setClipboard(Worksheet* sheet, const CellRect& rect);
    /** The copied range still on the clipboard, if any. */
    std::optional<std::pair<Worksheet*, CellRect>> clipboard() const;
    /** Forgets every computed value after an edit. */
    void invalidateValues();
    /** Evaluates a formula cell, with caching and cycle detection. */
    Value formulaValue(const Worksheet& sheet, int row, int col, const Cell& cell) const;
    /** Notes a function that a formula uses and the engine could not compute. */
    void noteUncomputedFunction(const QString& name) const { m_uncomputed.insert(name); }
    /** The functions formulas used that the engine could not compute (their cells are written with
     * an empty cached value for the spreadsheet program to fill in), in name order. Complete for
     * the written file after saveAs; values read before then are included too. */
    QStringList uncomputedFunctions() const;
    /** Rewrites the references of every formula in the workbook; edit gets the owner sheet and cell. */
    void
    rewriteAllFormulas(const std::function<RefEdit(const Worksheet&, int, int, const FormulaRef&)>& edit);

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    StylePool m_styles;
    int m_active = 0;
    Worksheet* m_clipSheet = nullptr;
    CellRect m_clipRect;
    std::vector<WorkbookMacro> m_macros;
    OpenFileHook m_openHook;
    // computed values; a cache, so reading values of a const workbook may fill it
    mutable std::unordered_map<quint64, Value> m_values;
    mutable std::unordered_set<quint64> m_evaluating;
    mutable int m_depth = 0;
    mutable bool m_settling = false;
    mutable std::set<QString> m_uncomputed;
};

} // namespace qadrex
