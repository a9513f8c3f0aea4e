#pragma once

#include <QString>
#include <QVariant>

namespace qadrex {

class ClientDataSet;

/**
 * Runs a statement that returns rows and loads them into dataset, which is then open on its
 * first record (at end of data when there are none) and keeps sql as its SQL text. When the
 * statement fails the dataset keeps its rows, position and SQL text.
 */
void OpenDataSet(ClientDataSet& dataset, const QString& sql);

/** Runs a statement that returns no rows; the dataset matters only on a provider server. */
void ExecuteSql(ClientDataSet& dataset, const QString& sql);

/** Runs an insert and leaves the new row's identity in field 0 of the dataset's first record. */
void ExecuteInsert(ClientDataSet& dataset, const QString& insertSql);

/** Runs the dataset's SQL text again and returns to the same record number (the last when it is gone). */
void RefreshDataSet(ClientDataSet& dataset);

/** The stored picture's bytes (a QByteArray), or a null variant when there is no such picture. */
QVariant ReadPicture(int pictureId);

} // namespace qadrex
