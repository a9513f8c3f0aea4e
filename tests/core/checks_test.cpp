#include "core/checks.h"
#include "core/dates.h"
#include "core/session.h"

#include <gtest/gtest.h>

using namespace qadrex;

namespace {

TEST(IsIntegerTest, AcceptsOnly32BitIntegers) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},          {"-12", true},         {"+7", true},          {" 42", true},
        {"2147483647", true}, {"-2147483648", true}, {"2147483648", false}, {"-2147483649", false},
        {"", false},          {" ", false},          {"1.0", false},        {"1e3", false},
        {"12a", false},       {"42 ", false},        {"--1", false},        {"0x10", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IsInteger(text), expected) << '"' << text << '"';
    }
}

TEST(IsFloatTest, AcceptsDecimalNumbers) {
    const std::pair<const char*, bool> cases[] = {
        {"0", true},     {"-1.5", true}, {"+.5", true},    {"3.", true},     {"1e10", true}, {"1.5E-3", true},
        {" 2.5 ", true}, {"", false},    {".", false},     {"1,5", false},   {"abc", false}, {"inf", false},
        {"nan", false},  {"1e", false},  {"1e999", false}, {"1.2.3", false}, {"--1", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IsFloat(text), expected) << '"' << text << '"';
    }
}

TEST(IsDateTimeTest, ReadsTheProcessDateFormat) {
    const std::pair<const char*, bool> cases[] = {
        {"2024-02-29", true},
        {"2023-02-29", false},
        {"2024-1-5", true},
        {"2024-01-05 13:45:10", true},
        {"2024-01-05 13:45", true},
        {"13:45", true},
        {"2024-01-05 24:00", false},
        {"2024/01/05", false},
        {"05-01-2024", false},
        {"", false},
        {"abc", false},
        {"2024-13-01", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IsDateTime(text), expected) << '"' << text << '"';
    }
}

TEST(DatesTest, FormatsWithDashes) {
    EXPECT_EQ(FormatDate(QDate(2024, 3, 7)), "2024-03-07");
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 3, 7), QTime(9, 5, 1))), "2024-03-07 09:05:01");
    const auto parsed = ParseDateTime("2024-3-7 9:05");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(*parsed, QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
}

TEST(IsValidIPv4Test, NeedsExactlyFourBytes) {
    const std::pair<const char*, bool> cases[] = {
        {"1.2.3.4", true},     {"0.0.0.0", true},    {"255.255.255.255", true}, {"127.0.0.1", true},
        {"256.1.1.1", false},  {"1.2.3.300", false}, {"1.2.3.4.5", false},      {"1.2.3", false},
        {"1.2.3.4:80", false}, {"1..3.4", false},    {"1.2.3.4.", false},       {"", false},
        {"a.b.c.d", false},    {"-1.2.3.4", false},  {"1.2.3.1000", false},     {" 1.2.3.4", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(IsValidIPv4(text), expected) << '"' << text << '"';
    }
}

class HasRightTest : public ::testing::Test {
protected:
    void TearDown() override { Session.Rights.clear(); }
};

TEST_F(HasRightTest, AnyRequiredOrAdministratorCode) {
    struct Case {
        const char* rights;
        const char* required;
        bool expected;
    };
    const Case cases[] = {
        {"", "A", false}, {"A", "A", true}, {"BC", "A", false}, {"BC", "AC", true},
        {"0", "A", true}, {"0", "", true},  {"", "", false},    {"xyz", "", false},
    };
    for (const Case& c : cases) {
        Session.Rights = c.rights;
        EXPECT_EQ(HasRight(c.required), c.expected) << c.rights << " | " << c.required;
    }
    Session.Rights = "9";
    EXPECT_TRUE(HasRight("A", "9"));
    EXPECT_FALSE(HasRight("A", "0"));
}

} // namespace
