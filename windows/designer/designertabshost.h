#pragma once

#include <QString>

namespace qadrex {

class PlanStore;

/** What the macro and attachment tabs need of the designer window they sit in. */
class DesignerTabsHost {
public:
    virtual ~DesignerTabsHost() = default;

    /** The store the designer reads and writes plans through (its work dataset and plan kind). */
    virtual PlanStore& store() = 0;
    /** pp2id of the loaded plan; 0 when it has no header row yet. */
    virtual int planKey() const = 0;
    /** The text of the category list; empty when no category is chosen. */
    virtual QString category() const = 0;
};

} // namespace qadrex
