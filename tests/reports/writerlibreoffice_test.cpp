// Written reports opened in LibreOffice with their cached results removed: LibreOffice computes
// every formula itself and must get the values the report wrote, counts over merged columns too.

#include "../workbook/xlsxreadback.h"
#include "printers.h"
#include "writerfixture.h"

#include <cmath>

namespace qadrex {
namespace {

using testing::SheetReadBack;
using testing::WriterTest;

class WriterLibreOfficeTest : public WriterTest {
protected:
    void SetUp() override {
        if (libreOfficeProgram().isEmpty() || pythonWithOpenpyxl().isEmpty())
            GTEST_SKIP()
                << "LibreOffice or python3-openpyxl is not installed (scripts/deps.sh installs them)";
        WriterTest::SetUp();
    }

    // Compares every formula of the first sheet with LibreOffice's value; returns how many.
    int compareWithLibreOffice(const PrintRequest& request) {
        PrintOutcome outcome;
        const QList<SheetReadBack> mine = print(request, &outcome);
        QString error;
        const QString converted =
            recalculateWithLibreOffice(outcome.file, m_dir.filePath(QString::number(++m_runs)), &error);
        EXPECT_FALSE(converted.isEmpty()) << error.toStdString();
        if (converted.isEmpty())
            return 0;
        const QList<SheetReadBack> theirs = testing::ReadWorkbook(converted);
        if (mine.isEmpty() || theirs.isEmpty())
            return 0;
        int compared = 0;
        for (auto it = mine[0].cells.begin(); it != mine[0].cells.end(); ++it) {
            const QString address = it.key();
            if (mine[0].formula(address).isEmpty())
                continue;
            ++compared;
            const QString a = mine[0].text(address);
            const QString b = theirs[0].text(address);
            bool na = false, nb = false;
            const double x = a.toDouble(&na), y = b.toDouble(&nb);
            if (na && nb)
                EXPECT_NEAR(x, y, 1e-9 * std::max(1.0, std::fabs(x))) << address.toStdString();
            else
                EXPECT_EQ(a, b) << address.toStdString() << " " << mine[0].formula(address).toStdString();
        }
        return compared;
    }

    int m_runs = 0;
};

TEST_P(WriterLibreOfficeTest, RecalculatesTheEdgePlanToTheSameValues) {
    PrintRequest r = request(testing::kTestCategory, testing::kEdgePlan);
    r.headLines = {QStringLiteral("客户:测试")};
    // formula column (5), totals (2), count row, the attachment's total
    EXPECT_EQ(compareWithLibreOffice(r), 9);
}

TEST_P(WriterLibreOfficeTest, RecalculatesCountsOverMergedColumnsOfADemoPlan) {
    const PrintRequest r =
        request(QStringLiteral("货代进仓列表打印"), QStringLiteral("进仓托盘明细"),
                QStringLiteral("jcrq between '2000-01-01' and '2100-12-31 23:59:59' and hdid in(1,3,4)"));
    EXPECT_GT(compareWithLibreOffice(r), 10);
}

INSTANTIATE_TEST_SUITE_P(Links, WriterLibreOfficeTest,
                         ::testing::Values(testing::LinkSetup{false, QStringLiteral("sql")}),
                         [](const ::testing::TestParamInfo<testing::LinkSetup>& info) {
                             return testing::LinkName(info.param);
                         });

} // namespace
} // namespace qadrex
