#pragma once

// Makes a plan in the next designer that opens, as a user would from a print menu.

#include "core/scripteddialogs.h"
#include "modalscript.h"
#include "windows/designer/generaltab.h"
#include "windows/designer/plandesigner.h"

#include <QPushButton>
#include <QTreeWidgetItem>

namespace qadrex::testing {

/**
 * In the next designer that opens: remembers its category in openedOn, makes a plan called name
 * with the first field of the master view, saves it and closes the designer.
 */
inline void MakePlanInNextDesigner(ScriptedDialogs& dialogs, const QString& name, QString& openedOn) {
    OnNextModal<PlanDesigner>([&dialogs, name, &openedOn](PlanDesigner& designer) {
        openedOn = designer.category() + u'/' + designer.planName();
        dialogs.pushInput(name);
        designer.NewPlan();
        FieldTree* tree = designer.generalTab->fieldTree;
        tree->setCurrentItem(tree->topLevelItem(0)->child(1));
        designer.generalTab->addButton->click();
        designer.SavePlan();
        designer.closeButton->click();
    });
}

} // namespace qadrex::testing
