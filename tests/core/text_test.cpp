#include "core/text.h"

#include <gtest/gtest.h>

using namespace qadrex;

namespace {

struct PartCase {
    const char* text;
    const char* separator;
    int n;
    const char* expected;
};

TEST(GetPartTest, CutsAtSeparator) {
    const PartCase cases[] = {
        {"a,b", ",", 1, "a"},      {"a,b", ",", 2, "b"},  {"a,b", ",", 3, ""},
        {"a,b,", ",", 2, "b"},     {"a,b,", ",", 3, ""}, // a final separator adds no empty piece
        {",b", ",", 1, ""},        {"a,,c", ",", 3, "c"}, {"", ",", 1, ""},
        {"a,b", ",", 0, ""},       {"a,b", ",", -1, ""},  {"one::two::three", "::", 2, "two"},
        {"1.0.12.7", ".", 4, "7"}, {"abc", "", 1, "abc"}, // no separator: one piece, and no endless loop
        {"abc", "", 2, ""},
    };
    for (const PartCase& c : cases) {
        EXPECT_EQ(GetPart(c.text, c.separator, c.n), QString(c.expected))
            << c.text << " | " << c.separator << " | " << c.n;
    }
}

struct BetweenCase {
    const char* text;
    const char* open;
    const char* close;
    int n;
    const char* expected;
};

TEST(GetBetweenTest, FindsNthPairWithoutNesting) {
    const BetweenCase cases[] = {
        {"x[a]y[b]z", "[", "]", 1, "a"},
        {"x[a]y[b]z", "[", "]", 2, "b"},
        {"x[a]y[b]z", "[", "]", 3, ""},
        {"[[a]]", "[", "]", 1, "[a"}, // no nesting: first close after the open
        {"[a", "[", "]", 1, ""},
        {"a]", "[", "]", 1, ""},
        {"<b></b><b>x</b>", "<b>", "</b>", 2, "x"},
        {"[]", "[", "]", 1, ""},
        {"abc", "", "]", 1, ""}, // empty markers end at once
        {"abc", "[", "", 1, ""},
        {"", "", "", 1, ""},
        {"[a]", "[", "]", 0, ""},
    };
    for (const BetweenCase& c : cases) {
        EXPECT_EQ(GetBetween(c.text, c.open, c.close, c.n), QString(c.expected))
            << c.text << " | " << c.open << c.close << " | " << c.n;
    }
}

TEST(QuoteSqlTest, DoublesEveryApostrophe) {
    EXPECT_EQ(QuoteSql("O'Brien"), "O''Brien");
    EXPECT_EQ(QuoteSql("''"), "''''");
    EXPECT_EQ(QuoteSql("x' or '1'='1"), "x'' or ''1''=''1");
    EXPECT_EQ(QuoteSql(""), "");
    EXPECT_EQ(QuoteSql(QStringLiteral("货代")), QStringLiteral("货代"));
}

TEST(StripControlCharsTest, DropsControlsAndQuotesThenTrims) {
    EXPECT_EQ(StripControlChars("  a\tb\r\nc\"d  "), "abcd");
    EXPECT_EQ(StripControlChars("\"\t\r\n"), "");
    EXPECT_EQ(StripControlChars(" a b "), "a b");
    EXPECT_EQ(StripControlChars(QString("\x01x\x02")), "x");
}

struct CountCase {
    const char* text;
    const char* pattern;
    bool ignoreCase;
    int expected;
};

TEST(CountOccurrencesTest, CutsOutOneMatchAtATime) {
    const CountCase cases[] = {
        {"aaa", "aa", false, 1},  {"aaaa", "aa", false, 2},
        {"aabb", "ab", false, 2}, // cutting "ab" out of "aabb" leaves another "ab"
        {"abc", "abc", false, 1}, {"ABC", "abc", false, 0},
        {"ABC", "abc", true, 1},  {"xAyaz", "a", true, 2},
        {"abc", "", false, 0}, // empty pattern ends at once
        {"", "", false, 1},    // equal strings count one
        {"", "a", false, 0},      {"select from where where", "where", false, 2},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(CountOccurrences(c.text, c.pattern, c.ignoreCase), c.expected)
            << c.text << " | " << c.pattern;
    }
}

TEST(CountOccurrencesTest, AgreesWithCuttingOutOneMatchAtATime) {
    // The plain definition, kept here as the reference for random texts over a small alphabet.
    const auto reference = [](QString text, const QString& pattern) {
        int count = 0;
        for (qsizetype at = text.indexOf(pattern); at >= 0; at = text.indexOf(pattern)) {
            text.remove(at, pattern.size());
            ++count;
        }
        return count;
    };
    const QString patterns[] = {"a", "ab", "aa", "aba", "abab", "bba"};
    quint32 seed = 7;
    for (int round = 0; round < 500; ++round) {
        QString text;
        const int length = int((seed = seed * 1103515245u + 12345u) % 24);
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            text += QChar('a' + int((seed >> 16) % 2));
        }
        const QString& pattern = patterns[round % 6];
        if (text == pattern) {
            continue;
        }
        EXPECT_EQ(CountOccurrences(text, pattern, false), reference(text, pattern)) << text.toStdString();
    }
}

TEST(CountOccurrencesTest, LongTextEnds) {
    const QString text = QStringLiteral("b") + QString(200000, QLatin1Char('a'));
    EXPECT_EQ(CountOccurrences(text, "a", false), 200000);
    EXPECT_EQ(CountOccurrences(text, "aaa", false), 66666);
}

struct WhereCase {
    const char* sql;
    const char* expected;
};

TEST(ExtractWhereTest, ReturnsOuterCondition) {
    const WhereCase cases[] = {
        {"select * from t where a=1", " a=1"},
        {"select * from t WHERE a=1 order by b", " a=1 "},
        {"select * from t where a=1 ORDER BY b", " a=1 ORDER BY b"}, // only lower-case order ends it
        {"select * from t where a in (select id from u where z=1) order by a",
         " a in (select id from u where z=1) "},
        {"select * from (select * from u where z=1) x where b=2 order by c", " b=2 "},
        {"select * from t where f(a) in (select x from u where (y)=1)",
         " f(a) in (select x from u where (y)=1)"},
        {"select * from t", ""},
        {"select * from (select * from u where z=1) x", ""}, // the only where is inside parentheses
        {"", ""},
        {"where", ""},
        {"select a from t where b=1 order by a, (c) order by d", " b=1 order by a, (c) "},
        // a sub-query with its own where and order before an in-list at the end
        {"select * from vwjc2 where jcid in (select jcid from jchw where hw like '%(%' order by x) and hdid "
         "in(1,2) "
         "order by jcrq",
         " jcid in (select jcid from jchw where hw like '%(%' order by x) and hdid in(1,2) "},
        {"(select * from t where a=1)", ""},
    };
    for (const WhereCase& c : cases) {
        EXPECT_EQ(ExtractWhere(c.sql), QString(c.expected)) << c.sql;
    }
}

TEST(FormatVersionTest, ReadsAsShownToUsers) {
    const std::pair<const char*, const char*> cases[] = {
        {"1.2.3.4", "2.34"},   {"66.2.3.4", "B2.34"},
        {"1.0.12.7", "0.127"}, {"65.1.0.0", "A1.00"},
        {"97.1.2.3", "a1.23"}, {"98.1.2.3", "1.23"},
        {"64.1.2.3", "1.23"},  {"x.1.2.3", "1.23"},
        {"1.2", "2."},         {"", "."},
    };
    for (const auto& [version, expected] : cases) {
        EXPECT_EQ(FormatVersion(version), QString(expected)) << version;
    }
}

TEST(ColumnLettersTest, MapsCodesToLetters) {
    const std::pair<int, const char*> cases[] = {
        {0, ""},     {64, ""},    {65, "A"},   {90, "Z"}, {91, "AA"},
        {116, "AZ"}, {117, "BA"}, {766, "ZZ"}, {767, ""}, {-5, ""},
    };
    for (const auto& [n, expected] : cases) {
        EXPECT_EQ(ColumnLetters(n), QString(expected)) << n;
    }
}

TEST(FileNameOfTest, TakesNameAndDropsExtension) {
    struct Case {
        const char* path;
        bool keep;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/qadrex/qadrex_q", false, "qadrex_q"},
        {"/opt/qadrex/qadrex_q.old.exe", false, "qadrex_q.old"},
        {"/opt/qadrex/qadrex_q.old.exe", true, "qadrex_q.old.exe"},
        {"C:\\prog\\qadrex_q.exe", false, "qadrex_q"},
        {"plain", false, "plain"},
        {"/dir.d/file", false, "file"},
        {"/dir/", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path, c.keep), QString(c.expected)) << c.path;
    }
}

} // namespace
