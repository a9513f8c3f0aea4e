#pragma once

#include <QString>
#include <functional>

namespace qadrex {

/**
 * What the update and script code does to the process and the program file: ending processes,
 * scheduling the file swap and quitting. Tests put harmless stand-ins here.
 */
struct UpdateActions {
    /** Ends this process at once (wrong database). */
    std::function<void()> killSelf;
    /** Ends every running copy of the program file named exeName, this one included. */
    std::function<void(const QString& exeName)> killProgramCopies;
    /** Starts the swap of the program file for newFileName (beside the program) after the exit. */
    std::function<bool(const QString& newFileName)> scheduleSwap;
    /** Tells the application to end normally. */
    std::function<void()> quitApplication;
    /** Full path of the running program file. */
    std::function<QString()> programPath;
};

/** The actions in use; by default the real ones. */
UpdateActions& updateActions();

/** Restores the real actions. */
void ResetUpdateActions();

/** Product title of this edition in the update and version tables. */
inline constexpr const char16_t* kProductTitle = u"仓储管理(查询端)";

/** Product code of this edition. */
inline constexpr const char16_t* kProductCode = u"qadrex_q";

/** The product title a product code stands for ("" for an unknown code). */
QString ProductTitleOf(const QString& productCode);

} // namespace qadrex
