#pragma once

#include <QString>

namespace qadrex {

class DataModule;

/** The data module, raising a transport error when there is none. */
DataModule& DetailModule();

/** Caption of the messages of the detail windows. */
inline const QString kDetailCaption = QStringLiteral("凯特拉仓储查询版");

/** The message of a print item while the report engine is not part of the program. */
inline const QString kPrintingNotAvailable = QStringLiteral("打印功能尚未提供, 请等待以后的版本!");

/** Tells the user that printing or the plan designer is not available yet. */
void SayPrintingUnavailable();

/** Installs the detail windows as what the main window's double-clicks open (library
 * qadrex_windows_detail_hooks). */
void InstallDetailWindows();

} // namespace qadrex
