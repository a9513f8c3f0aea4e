#pragma once

namespace qadrex {

/**
 * Asks the server for its version policy after a connection: stores the allowed versions and
 * whether other versions are refused, and updates (or ends the program) as the policy's mode says.
 */
void CheckVersionPolicy();

/** Signs off and ends every running copy of the program so the swap can replace the file. */
void ExitForUpdate();

/** The "检查更新" check: connects afresh, compares the server's newest version and offers it. */
void ManualUpdateCheck();

/** The update forced by an urgent notice: downloads the new version and ends the program normally. */
void ForcedUpdate();

} // namespace qadrex
