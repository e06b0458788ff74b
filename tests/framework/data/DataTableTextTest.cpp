/*
 * Pins the text form of data tables, from splitting a line up to loading a table. The first tests
 * call DataTableText directly for columns, single values and line endings. The TextTable fixture
 * then runs whole texts through DataTable::ParseText, where these pieces meet the row schema. A
 * bad line ends the parse with an exception that names the line and the reason, and rows added
 * before it stay in the table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DataTableTestRow.h"
#include "framework/data/DataTable.h"
#include "framework/data/DataTableError.h"
#include "framework/data/DataTableText.h"

namespace {

using fw::DataTableText;

// Copies the columns into strings so that they compare directly with the expected lists.
std::vector<std::string> Columns(std::string_view line) {
    std::vector<std::string> out;
    for (std::string_view c : DataTableText::SplitColumns(line)) {
        out.emplace_back(c);
    }
    return out;
}

TEST(DataTableText, SplitsAtEveryTabThenStripsOuterQuotesOnly) {
    struct Case {
        std::string line;
        std::vector<std::string> columns;
    };
    // Runs of quotes at either end go completely: two in front and one behind still leave abc, and
    // a column of nothing but quotes becomes empty. Inner quotes stay. An empty line yields one
    // empty column, not zero columns.
    const Case cases[] = {
        {"\t7\tnote", {"", "7", "note"}},
        {"a\t\t\tb", {"a", "", "", "b"}},
        {"\"\"abc\"", {"abc"}},
        {"\" spaced \"", {" spaced "}},
        {"a\"b\"c", {"a\"b\"c"}},
        // Splitting comes first, so a tab inside quotes still separates columns.
        {"\"x\ty\"", {"x", "y"}},
        {"\"\"\"", {""}},
        {"", {""}},
        {"\t", {"", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Columns(c.line), c.columns) << "line: " << c.line;
    }
}

TEST(DataTableText, ValueForms) {
    EXPECT_EQ(DataTableText::ParseInt32(" 42"), 42);
    EXPECT_EQ(DataTableText::ParseInt32("-7 "), -7);
    EXPECT_EQ(DataTableText::ParseInt32("+7"), 7);
    EXPECT_EQ(DataTableText::ParseInt32("2147483647"), 2147483647);
    EXPECT_EQ(DataTableText::ParseInt32("-2147483648"), -2147483647 - 1);
    // Covers one past the largest int32, doubled signs, a space between digits, and text that
    // starts as a number but does not end as one. Spaces are accepted only around the value.
    for (const char* bad :
         {"", " ", "2147483648", "1.5", "12a", "a12", "+-1", "--1", "1 2", "0x10"}) {
        EXPECT_EQ(DataTableText::ParseInt32(bad), std::nullopt) << bad;
    }

    EXPECT_EQ(DataTableText::ParseFloat("0.5"), 0.5f);
    EXPECT_EQ(DataTableText::ParseFloat(" -1.25e2 "), -125.f);
    EXPECT_EQ(DataTableText::ParseFloat("+3"), 3.f);
    EXPECT_EQ(DataTableText::ParseFloat(".5"), 0.5f);
    EXPECT_EQ(DataTableText::ParseFloat("2E-1"), 0.2f);
    // 1e39 is beyond the float range of about 3.4e38 and is refused, not turned into infinity.
    // Words for infinity and NaN, hexadecimal, a decimal comma and an f suffix are refused too.
    for (const char* bad : {"", "1,5", "abc", "inf", "-nan", "1e39", "1.5f", "--1", "0x1p3"}) {
        EXPECT_EQ(DataTableText::ParseFloat(bad), std::nullopt) << bad;
    }

    EXPECT_EQ(DataTableText::ParseBool("True"), true);
    EXPECT_EQ(DataTableText::ParseBool(" fALSE "), false);
    EXPECT_EQ(DataTableText::ParseBool("TRUE"), true);
    // Digits are not booleans in text, although the binary form stores a bool as a number.
    for (const char* bad : {"", "1", "0", "yes", "Truee"}) {
        EXPECT_EQ(DataTableText::ParseBool(bad), std::nullopt) << bad;
    }
}

TEST(DataTableText, FormattedFloatsReadBackExactly) {
    // Values such as 1/3 need up to nine significant digits to read back as the same float; six
    // would not be enough.
    for (float v : {0.f, -0.f, 0.1f, 1.f / 3.f, 1e-7f, 123456.789f, -3.4e38f, 0.1875f}) {
        const auto back = DataTableText::ParseFloat(DataTableText::FormatFloat(v));
        ASSERT_TRUE(back.has_value()) << DataTableText::FormatFloat(v);
        // -0.f equals 0.f under EXPECT_EQ, so a lost sign would show only here.
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
        EXPECT_EQ(*back, v);
    }
}

TEST(DataTableText, LinesEndWithCrLfLfOrCrAndAFinalEndingIsOptional) {
    auto lines = [](std::string_view text) {
        std::vector<std::string> out;
        DataTableText::ForEachLine(text, [&](std::string_view l, int) { out.emplace_back(l); });
        return out;
    };
    using V = std::vector<std::string>;
    // CR followed by LF is one ending; taken as two, it would put an empty line between a and b.
    EXPECT_EQ(lines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(lines("a\n"), (V{"a"}));
    EXPECT_EQ(lines("a\r\n"), (V{"a"}));
    EXPECT_EQ(lines("a\r"), (V{"a"}));
    EXPECT_EQ(lines("a\n\nb"), (V{"a", "", "b"}));
    // An ending closes its line and does not open another, so two endings give two lines, the
    // second one empty.
    EXPECT_EQ(lines("a\n\n"), (V{"a", ""}));
    EXPECT_EQ(lines(""), V{});
    // The UTF-8 byte order mark is dropped. Left in place, it would hide the # at the start of a
    // comment line.
    EXPECT_EQ(lines("\xEF\xBB\xBF#x\nb"), (V{"#x", "b"}));
}

// Reading whole text tables: the rows that load and the failures with their line numbers.
class TextTable : public ::testing::Test {
protected:
    fw::DataTable<fwtest::TestRow> table{"TestRow", "", "Test"};

    // Returns an empty string when the text loads. Rows added before a failure remain in the
    // shared table.
    std::string FailureOf(std::string_view text) {
        try {
            table.ParseText(text, "Assets/Test.txt");
        } catch (const fw::DataTableError& e) {
            return e.what();
        }
        return {};
    }
};

TEST_F(TextTable, ReadsEveryFieldFromItsColumn) {
    // Columns 0 and 2 and those past 6 map to no field, so "x", "note" and the extras are ignored.
    // Numbers lose their outer spaces, as in " 3", while Label keeps its leading one.
    table.ParseText(
        "#\tId\t\tCount\tWeight\tEnabled\tLabel\r\n"
        "\t1\tnote\t 3\t0.5\ttrue\t\"\"abc\"\r\n"
        "x\t2\t\t-4\t1e1\tFALSE\t with space\t extra\tcolumns\r\n");
    ASSERT_EQ(table.Count(), 2u);
    const fwtest::TestRow* first = table.GetDataRow(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Count(), 3);
    EXPECT_EQ(first->Weight(), 0.5f);
    EXPECT_TRUE(first->Enabled());
    EXPECT_EQ(first->Label(), "abc");
    const fwtest::TestRow* second = table.GetDataRow(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Count(), -4);
    EXPECT_EQ(second->Weight(), 10.f);
    EXPECT_FALSE(second->Enabled());
    EXPECT_EQ(second->Label(), " with space");
}

TEST_F(TextTable, MalformedRowsFailWithLineAndReasonAndKeepEarlierRows) {
    struct Case {
        const char* badLine;
        const char* reason;
    };
    // The first case ends at column 5, but Label needs column 6. The last repeats the Id of the
    // good row before it.
    const Case cases[] = {
        {"\t9\t\t1\t0.5\tTrue", "too few columns"},
        {"\t9\t\tx\t0.5\tTrue\tl", "column 3 (Count): 'x' is not a valid int32"},
        {"\t9\t\t1\t0,5\tTrue\tl", "column 4 (Weight): '0,5' is not a valid float32"},
        {"\t9\t\t1\t0.5\tyes\tl", "column 5 (Enabled): 'yes' is not a valid bool"},
        {"\tnine\t\t1\t0.5\tTrue\tl", "column 1 (Id)"},
        {"", "empty line"},
        {"\t1\t\t1\t0.5\tTrue\tl", "duplicate id 1"},
    };
    for (const Case& c : cases) {
        // The cases share one table, so it is emptied first and the count of 1 covers this case's
        // rows alone.
        table.RemoveAllDataRows();
        const std::string text = std::string("#\theader\n\t1\t\t1\t1\tTrue\tfirst\n") + c.badLine +
                                 "\n\t3\t\t1\t1\tTrue\tlast\n";
        const std::string error = FailureOf(text);
        // The comment line counts too: header 1, good row 2, bad row 3.
        EXPECT_NE(error.find("Data table 'Test' (Assets/Test.txt) line 3: "), std::string::npos)
            << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(table.Count(), 1u) << "rows before the bad line stay, none after it: " << error;
        EXPECT_NE(table.GetDataRow(1), nullptr);
    }
}

TEST_F(TextTable, AFinalEmptyLineIsAnError) {
    EXPECT_NE(FailureOf("\t1\t\t1\t1\tTrue\tx\n\n").find("line 2: empty line"), std::string::npos);
    // Id 2 avoids a clash with row 1, which the failed parse above left in the table.
    EXPECT_EQ(FailureOf("\t2\t\t1\t1\tTrue\tx\n"), "");
}

}  // namespace
