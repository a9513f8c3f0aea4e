#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace qadrex {

class ClientDataSet;
class ProgressSink;

/** Shown when no plan was chosen. */
inline const QString kNoPlanChosenMessage = QStringLiteral("请先选择打印方案!");
/** Shown when the plan cannot be read or built. */
inline const QString kPlanNotFoundMessage = QStringLiteral("没找到指定的打印方案!");
/** Shown when the report finds no rows. */
inline const QString kNoRowsMessage = QStringLiteral("指定条件无记录!");
/** The wait window's texts while rows are read and while the sheet is made. */
inline const QString kCollectingDataStatus = QStringLiteral("正在收集数据...");
inline const QString kMakingSheetStatus = QStringLiteral("正在生成Excel报表...");
/** Said once a report when its plan has macros, followed by their names. */
inline const QString kMacrosNotRunMessage =
    QStringLiteral("此打印方案含有宏, 本程序不能运行Excel宏, 以下宏未执行: ");
/** Said once a report when the workbook uses functions the program cannot compute, followed by them. */
inline const QString kUncomputedFunctionsMessage =
    QStringLiteral("报表中以下函数的结果未能计算, 请用Excel打开报表重新计算: ");
/** Said when a shown report was saved but no program opened it, followed by the file. */
inline const QString kReportSavedMessage = QStringLiteral("报表已保存到: ");
/** Said when a shown report could not be saved, followed by the file and the reason. */
inline const QString kReportNotSavedMessage = QStringLiteral("报表文件保存失败: ");

/** Where a print's time went, in nanoseconds; filled when a caller asks (benchmarks). */
struct ReportTimings {
    /** The plan read, the query built and run. */
    qint64 query = 0;
    /** The rows read from the dataset and cleaned, the counts and merge runs collected. */
    qint64 rows = 0;
    /** The rows written into the sheet's cells. */
    qint64 paste = 0;
    /** Everything else of the sheets: formats, formulas, merges, attachment tables. */
    qint64 format = 0;
    /** The file written. */
    qint64 write = 0;
};

/** What PrintReport is asked to print, in the order of its arguments. */
struct PrintRequest {
    /** Condition on the master view; also fills "[masterwhere]". */
    QString masterFilter;
    /** Condition on the detail view; also fills "[detailwhere]" and, on attachment tables, "[subwhere]". */
    QString detailFilter;
    /** Master filter of every attachment table instead of masterFilter. */
    QString attachFilter;
    QString category;
    QString planName;
    /** Lines under the title, one row each; a TAB moves on to the next cell. */
    QStringList headLines;
    /** Lines after the count and expression rows. */
    QStringList footLines;
    /** Values of the "^v0", "^v1", ... placeholders. */
    QStringList params;
    /** Receives the report rows; also serves small reads. */
    ClientDataSet* workSet = nullptr;
    /** Reads the plan tables. */
    ClientDataSet* planSet = nullptr;
    /** Kind of the main plan; 2 builds the main sheet as an attachment table. */
    int planKind = 0;
    /** When set, the rows are taken from this dataset as it stands instead of being queried. */
    ClientDataSet* sourceSet = nullptr;
    /** "No." and the English lister line instead of "序号" and the Chinese one. */
    bool englishCaptions = false;
    /** When not empty, stands in for the category's master view. */
    QString masterTable;
    /** When set, the workbook is written to this file and most messages are not shown. */
    QString saveFile;
    /** Where progress goes; nullptr: the installed sink (progress()). */
    ProgressSink* progress = nullptr;
    /** Time on the lister line; invalid: now. */
    QDateTime printedAt;
    /** When set, receives where the time went. */
    ReportTimings* timings = nullptr;
};

/** Why a print built nothing. */
enum class PrintFailure { None, NoPlanChosen, PlanNotFound, NotBuilt, NoRows };

/** What a print did, for callers without a window (the messages of a save are not shown). */
struct PrintOutcome {
    PrintFailure failure = PrintFailure::None;
    /** Why nothing was built, in the program's words. */
    QString reason;
    /** The workbook file written (the save file, or where the shown report was saved). */
    QString file;
    /** Messages a save to a file does not show: functions left uncomputed, macros not run. */
    QStringList notes;
};

/**
 * Prints one report of a plan: builds the main sheet, applies the page setup, stacks the plan's
 * attachment tables below it, then shows the workbook (saved under the report folder and opened)
 * or saves it to request.saveFile. True when the main sheet was built. Errors of the server and of
 * the workbook are not caught.
 */
bool PrintReport(const PrintRequest& request, PrintOutcome* outcome = nullptr);

/** Opens a saved report with the desktop's default program; false when nothing could. */
using ReportOpener = std::function<bool(const QString& path)>;

/** Replaces how a shown report is opened (tests record the file instead); returns the previous way. */
ReportOpener SetReportOpener(ReportOpener opener);

/** Sets the folder shown reports are saved in; empty: Documents/qadrex reports. */
void SetReportFolder(const QString& folder);

/** The folder shown reports are saved in. */
QString ReportFolder();

} // namespace qadrex
