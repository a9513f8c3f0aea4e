#pragma once

#include <QString>

namespace qadrex {

class DataModule;

/** The data module, raising a transport error when there is none. */
DataModule& DetailModule();

/** Caption of the messages of the detail windows. */
inline const QString kDetailCaption = QStringLiteral("凯特拉仓储查询版");

/** Installs the detail windows as what the main window's double-clicks open (library
 * qadrex_windows_detail_hooks). */
void InstallDetailWindows();

} // namespace qadrex
