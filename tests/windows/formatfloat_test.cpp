#include "printers.h"
#include "windows/grid/formatfloat.h"

#include <gtest/gtest.h>

namespace qadrex {
namespace {

TEST(FormatFloat, FormatsFooterValues) {
    struct Case {
        const char* format;
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {"合计[0]", 12, "合计[12]"},
        {"合计[0]", 0, "合计[0]"},
        {"0.######", 13.8734567, "13.873457"},
        {"0.######", 1.5, "1.5"},
        {"0.######", 2, "2"},
        {"0.######", -0.0000001, "0"},
        {"", 14, "14"},
        {"", 2.5, "2.5"},
        {"0.00", 3, "3.00"},
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#.##", 0.5, ".5"},
        {"0", -2.6, "-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format;
    }
}

} // namespace
} // namespace qadrex
