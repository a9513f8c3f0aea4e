#pragma once

#include <QString>

namespace qadrex {

class ClientDataSet;

/**
 * Opens the print-plan designer on the plans of kind of a category, with planName shown, and
 * returns when it is closed. workSet and planSet are the datasets the designer reads and writes
 * through (the callers pass rdm's dt1 and dt2). With rightCodes, only users holding one of them
 * (or the administrator's "0") may open it.
 */
void ShowPlanDesigner(ClientDataSet& workSet, ClientDataSet& planSet, int kind, const QString& planName,
                      const QString& category, const QString& rightCodes);

/** Opens the designer of the attachment plans of the plan planName (of parentKind) of a category. */
void ShowAttachmentDesigner(ClientDataSet& workSet, ClientDataSet& planSet, int parentKind,
                            const QString& planName, const QString& category, const QString& rightCodes);

} // namespace qadrex
