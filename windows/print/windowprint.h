#pragma once

#include "reports/reportprint.h"

#include <QString>

namespace qadrex {

class ClientDataSet;

/** Prints a report from a window: its progress shows in the wait window. */
bool PrintFromWindow(PrintRequest request);

/** A print of the report writer through the data module's dt1 and dt2, plan kind 0. */
PrintRequest WindowPrintRequest(const QString& category, const QString& plan);

} // namespace qadrex
