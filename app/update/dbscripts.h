#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qadrex {

class ClientDataSet;

/**
 * Checks that the connected database is this product's, makes sure the script log exists and
 * runs every carried script whose version the log does not list yet (single-version scripts
 * first, then the multi-version files). All statements go through dataset.
 */
void ApplyDatabaseScripts(ClientDataSet& dataset);

/** Runs one single-version script file batch by batch ("go" lines); false after a failed batch. */
bool RunScriptFile(ClientDataSet& dataset, const QString& fileName);

/** The applied script versions known in this run, as ",v1,v2,"; "" until loaded. */
const QString& ScriptVersions();

/** Calls observer with each script batch statement before it is sent (empty: none). */
void SetScriptBatchObserver(std::function<void(const QString& sql)> observer);

/** Forgets the applied versions, so the next run of ApplyDatabaseScripts reads the log again. */
void ResetScriptVersions();

/** A version text without its leading zeros ("007" is "7", "000" is ""). */
QString StripLeadingZeros(const QString& version);

/** The lines of a script file, decoded by its byte-order mark (UTF-8 without one). */
QStringList ReadScriptLines(const QString& fileName);

/** The whole text of a script file, decoded as ReadScriptLines does (UTF-16 texts are trimmed). */
QString ReadScriptText(const QString& fileName);

} // namespace qadrex
