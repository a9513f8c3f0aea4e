#pragma once

#include "planrecords.h"

#include <QString>
#include <QTime>

namespace qadrex {

class PlanStore;

/** What an import did. */
struct PlanImport {
    enum class Outcome {
        NoCategory, ///< no category chosen: the user was told, nothing asked
        Cancelled,  ///< no file chosen
        Refused,    ///< the file was unreadable or no plan file: the user was told, nothing ran
        Imported,   ///< the plan is stored under planName
    };
    Outcome outcome = Outcome::Cancelled;
    QString planName;
};

/**
 * Writes a plan into a plan file the user picks. plan is what the designer shows, unsaved changes
 * included, with the values a save would store; its identity holds the category and plan name as
 * shown. False when nothing was written.
 */
bool ExportPlan(PlanStore& store, const PrintPlan& plan);

/**
 * Stores the plan of a plan file the user picks as a plan of category (of the store's kind), under
 * the file's plan name or, when that is taken, the name followed by the time of day. The file's
 * statements are checked before anything runs and run as one transaction. Errors of the server
 * are not caught.
 */
PlanImport ImportPlan(PlanStore& store, const QString& category);

/** What a taken name gets appended on import: "hhmmss" and the milliseconds without leading zeros. */
QString TimeOfDaySuffix(const QTime& time);

} // namespace qadrex
