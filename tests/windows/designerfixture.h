#pragma once

// The print-plan designer against the demo database of a real appserver: one server of each
// kind for the executable, a fresh connection per test, scripted dialogs and helpers to find
// nodes, read back the plan tables and save pictures of the windows.

#include "../reports/reportfixture.h"
#include "core/scripteddialogs.h"
#include "windows/designer/plandesigner.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class QTreeWidgetItem;
class QWidget;

namespace qadrex::testing {

inline const QString kInCategory = QStringLiteral("货代进仓列表打印");
inline const QString kOutCategory = QStringLiteral("货代出仓列表打印");
inline const QString kPackingCategory = QStringLiteral("装箱单");
inline const QString kPalletCategory = QStringLiteral("进仓托打印");

class DesignerTest : public ::testing::Test {
protected:
    void SetUp() override { connect(false); }
    void TearDown() override;
    void connect(bool superTcp);

    /** A designer in plan mode on a category with a plan shown (empty: none), shown on screen. */
    std::unique_ptr<PlanDesigner> openDesigner(const QString& category, const QString& plan = {});
    /** A plan name no other test uses. */
    QString uniqueName(const char* name) const;
    /** The child of the root at rootIndex captioned caption, or the root itself when caption is empty. */
    static QTreeWidgetItem* node(PlanDesigner& designer, int rootIndex, const QString& caption = {});
    /** Captions of the children of a root. */
    static QStringList children(PlanDesigner& designer, int rootIndex);
    /** The rows of a query, each as its values' texts joined by "|". */
    static QStringList rows(const QString& sql);
    /** The recorded messages as "caption|text|icon|buttons", in order. */
    QStringList messages() const;
    /** Saves a picture of a window when QADREX_SHOTS names a folder (for looking at the layout). */
    static void shoot(QWidget* window, const QString& name);
    /** Saves a picture of the whole screen (popup menus included) the same way. */
    static void shootScreen(const QString& name);

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
};

/** The same tests over both transports. */
class DesignerLinkTest : public DesignerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { connect(GetParam()); }
};

} // namespace qadrex::testing
