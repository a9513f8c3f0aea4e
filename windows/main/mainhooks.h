#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qadrex {

/** Caption of the query windows' messages. */
inline const QString kQueryCaption = QStringLiteral("凯特拉仓储查询版");

/** What a double-click on a list opens; the detail windows install theirs when they exist. */
using DetailWindowHook = std::function<void()>;

/** Opens the warehouse-in detail window on the current row of rdm.dy1 (nothing until one is installed). */
void ShowInDetail();
/** Opens the container detail window on the current row of rdm.dy2 (nothing until one is installed). */
void ShowContainerDetail();
/** Opens the out-warehouse detail window on the current row of rdm.dy3 (nothing until one is installed). */
void ShowOutDetail();

/** Replaces what ShowInDetail opens; an empty hook does nothing. */
void SetInDetailHook(DetailWindowHook hook);
/** Replaces what ShowContainerDetail opens; an empty hook does nothing. */
void SetContainerDetailHook(DetailWindowHook hook);
/** Replaces what ShowOutDetail opens; an empty hook does nothing. */
void SetOutDetailHook(DetailWindowHook hook);

/** Shows the main window modally over the login window; the login window's main-window factory. */
void ShowMainWindow(QWidget* loginWindow);

} // namespace qadrex
