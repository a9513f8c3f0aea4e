#pragma once

#include <QString>

namespace qadrex {

/** Number of published photos of record id of the given kind. */
int PictureCount(int id, int kind);

/** The document code stored under name in table iso ("" when there is none). */
QString IsoText(const QString& name);

/** The next document number of name: name in upper case and seven digits ("CC0000001" for a first "cc"). */
QString NextIsoNumber(const QString& name);

/** Records number as used for the document kind name. */
void SaveIsoNumber(const QString& name, const QString& number);

/** The port code of an English port name ("" for an empty name). */
QString PortCode(const QString& englishName);

} // namespace qadrex
