#pragma once

// The report writer against a real appserver: scripted dialogs, a private report folder, an opener
// that records the files it is given, and the written workbook read back with openpyxl.

#include "../workbook/sheetreadback.h"
#include "core/scripteddialogs.h"
#include "reportfixture.h"
#include "reports/reportprint.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qadrex::testing {

class WriterTest : public ::testing::TestWithParam<LinkSetup> {
protected:
    void SetUp() override;
    void TearDown() override;

    /** A print request of the data module's dt1 and dt2, saved to a file of the test's folder. */
    PrintRequest request(const QString& category, const QString& plan, const QString& masterFilter = {});
    /** Prints and reads the file back; fails the test when nothing was written. */
    QList<SheetReadBack> print(const PrintRequest& request, PrintOutcome* outcome = nullptr);
    /** Texts of the recorded messages. */
    QStringList messages() const;

    ScriptedDialogs m_dialogs;
    ScopedDialogs m_scope{m_dialogs};
    QTemporaryDir m_dir;
    QStringList m_opened;
    ReportOpener m_previousOpener;
    int m_files = 0;
};

/** The category of the writer's own test plans, over table wtest (five rows, no detail view). */
inline const QString kTestCategory = QStringLiteral("测试报表");
/** The plan with every sheet feature: two-line title, running numbers, a merged count column, a
 * formula column, totals, fonts, a fixed cell, tail lines, a summary expression, three attachments. */
inline const QString kEdgePlan = QStringLiteral("边界表");
/** A plan without title, with a fixed cell in row 3. */
inline const QString kPlainPlan = QStringLiteral("无标题");

/** A plan whose formula column uses a function the workbook engine does not compute. */
inline const QString kUncomputedPlan = QStringLiteral("未算函数");

/** Creates table wtest, its category and the test plans on the connected server, once per server. */
void EnsureTestPlans();

/** The links every writer test runs over. */
::testing::internal::ParamGenerator<LinkSetup> WriterLinks();

} // namespace qadrex::testing
