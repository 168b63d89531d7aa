// The comma-separated format: written lines, fields read back, round trips of awkward texts,
// and files in other encodings and line ends.
#include "exchange/csv_file.h"
#include "runtime/base/message.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace {

using tdp::CsvExchangeFile;

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("tdpcsv-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(CsvFormat, WritesTheLineOfEachFieldKind) {
    CsvExchangeFile csv;
    csv.StartLine();
    csv.AppendField(rt::Value("ABBA   "), "@s50");
    csv.AppendField(rt::Value("Say \"Hi\""), "@s50");
    csv.AppendField(rt::Value(""), "@s30");
    csv.AppendField(rt::Value(std::int64_t{1995}), "@n_4b"); // width and format not applied
    csv.AppendField(rt::Value(std::int64_t{0}), "@n3");
    csv.AppendField(rt::Value(std::int64_t{22501}), "@T4");
    csv.AppendField(rt::Value(""), "s30"); // the at sign may be left out
    EXPECT_EQ(csv.Line(), R"("ABBA","Say ""Hi""","",1995,0,"00:03:45","")");
}

TEST(CsvFormat, HeaderNamesAreQuotedWithoutDoubling) {
    CsvExchangeFile csv;
    csv.StartLine();
    csv.AppendField(rt::Value("TUN:Artist"), "@s50", true);
    csv.AppendField(rt::Value("X[1,2]"), "@s50", true);
    EXPECT_EQ(csv.Line(), R"("TUN:Artist","X_1_2")"); // the blank a "]" leaves at the end goes
}

TEST(CsvFormat, ReadsFieldsAsTheTableSays) {
    struct Case {
        const char* line;
        std::vector<std::pair<int, std::string>> fields; // kind and text, then 0
    };
    const Case cases[] = {
        {R"(abc,,"x""y")", {{2, "abc"}, {2, ""}, {1, "x\"y"}}},
        {"a,b,", {{2, "a"}, {2, "b"}}},
        {"a,b,   ", {{2, "a"}, {2, "b"}}},
        {R"("a""""b")", {{1, "a\"\"b"}}},
        {R"("a""")", {{1, "a\""}}},
        {R"("open,abc)", {{1, "open,abc"}}},
        {R"("ab"x,c)", {{1, "ab"}, {2, ""}, {2, "c"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        CsvExchangeFile csv;
        csv.SetLine(c.line);
        for (const auto& [kind, text] : c.fields) {
            EXPECT_EQ(csv.NextField(), kind) << c.line;
            EXPECT_EQ(csv.Work(), text) << c.line;
        }
        EXPECT_EQ(csv.NextField(), 0) << c.line;
        EXPECT_EQ(csv.Work(), "") << c.line;
    }
}

TEST(CsvFormat, ConvertsFormattedFieldsOnceAndLeavesTextAndNumbers) {
    CsvExchangeFile csv;
    csv.SetLine(R"("00:03:45",12,"00:03:45")");
    csv.NextField();
    csv.ConvertField("@T4");
    EXPECT_EQ(csv.Work(), "22501");
    csv.ConvertField("@T4"); // a second conversion of the same field changes nothing
    EXPECT_EQ(csv.Work(), "22501");
    csv.NextField();
    csv.ConvertField("@N30.9");
    EXPECT_EQ(csv.Work(), "12");
    csv.NextField();
    csv.ConvertField("@S1000");
    EXPECT_EQ(csv.Work(), "00:03:45");
}

TEST(CsvFormat, QuotedAndNonAsciiTextsRoundTrip) {
    std::mt19937 random(33);
    const std::vector<std::string> pieces = {"\"", ",", " ", "a", "Z", "é", "ß", "日本", "\"\"",
                                             "'", "😀", ";", "x\"", "1"};
    const std::string path = TempPath("roundtrip.csv");
    std::vector<std::vector<std::string>> lines;
    {
        rt::ScriptedMessages none;
        CsvExchangeFile out;
        ASSERT_TRUE(out.OpenExport(path));
        for (int n = 0; n < 200; ++n) {
            std::vector<std::string> fields;
            out.StartLine();
            for (int f = 0; f < 3; ++f) {
                std::string text;
                const int len = static_cast<int>(random() % 8);
                for (int i = 0; i < len; ++i)
                    text += pieces[random() % pieces.size()];
                while (!text.empty() && text.back() == ' ')
                    text.pop_back(); // trailing blanks are not kept
                fields.push_back(text);
                out.AppendField(rt::Value(text), "@s80");
            }
            lines.push_back(fields);
            ASSERT_TRUE(out.WriteLine());
        }
        ASSERT_TRUE(out.CloseExport());
        EXPECT_TRUE(none.Asked().empty());
    }
    const std::string raw = Slurp(path);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    CsvExchangeFile in;
    EXPECT_EQ(in.OpenImport(path), static_cast<std::int64_t>(raw.size()));
    for (const auto& fields : lines) {
        ASSERT_GT(in.ReadLine(), 0);
        for (const std::string& text : fields) {
            EXPECT_EQ(in.NextField(), 1);
            EXPECT_EQ(in.Work(), text);
        }
    }
    EXPECT_EQ(in.ReadLine(), 0);
    in.CloseImport();
    std::filesystem::remove(path);
}

TEST(CsvFormat, ReadsLfLinesAndWindows1252Text) {
    const std::string path = TempPath("cp1252.csv");
    {
        std::ofstream out(path, std::ios::binary);
        out << "\"Caf\xe9\",\"na\xefve\"\n\"Cr\xe8me\",\"\x93quoted\x94\"\r\nplain\n";
    }
    CsvExchangeFile in;
    ASSERT_GT(in.OpenImport(path), 0);
    ASSERT_GT(in.ReadLine(), 0);
    in.NextField();
    EXPECT_EQ(in.Work(), "Café");
    in.NextField();
    EXPECT_EQ(in.Work(), "naïve");
    ASSERT_GT(in.ReadLine(), 0);
    in.NextField();
    EXPECT_EQ(in.Work(), "Crème");
    in.NextField();
    EXPECT_EQ(in.Work(), "\u201cquoted\u201d");
    EXPECT_EQ(in.ReadLine(), 6);
    in.NextField();
    EXPECT_EQ(in.Work(), "plain");
    EXPECT_EQ(in.ReadLine(), 0);
    in.CloseImport();
    std::filesystem::remove(path);
}

TEST(CsvFormat, TwoExportsNeverShareAFile) {
    const std::string path = TempPath("shared.csv");
    rt::ScriptedMessages messages;
    CsvExchangeFile first, second;
    ASSERT_TRUE(first.OpenExport(path));
    first.StartLine();
    first.AppendField(rt::Value("kept"), "@s10");
    ASSERT_TRUE(first.WriteLine());
    // The second run may not take the file the first is writing, nor empty it.
    EXPECT_FALSE(second.OpenExport(path));
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption, "Cannot OPEN " + path);
    // Nor may an import read it half-written.
    CsvExchangeFile reader;
    EXPECT_EQ(reader.OpenImport(path), 0);
    ASSERT_TRUE(first.CloseExport());
    EXPECT_EQ(Slurp(path), "\"kept\"\r\n");
    std::filesystem::remove(path);
}

TEST(CsvFormat, NamedEmptyOrMissingImportsOpenNothing) {
    const std::string empty = TempPath("empty.csv");
    std::ofstream(empty).close();
    rt::ScriptedMessages messages;
    CsvExchangeFile in;
    EXPECT_EQ(in.OpenImport(empty), 0);
    EXPECT_TRUE(messages.Asked().empty()) << "a named empty file is no error";
    EXPECT_EQ(in.OpenImport(TempPath("missing.csv")), 0);
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption.rfind("Cannot OPEN ", 0), 0u);
    EXPECT_EQ(messages.Asked()[0].text.rfind("Error #2 - ", 0), 0u);
    std::filesystem::remove(empty);
}

} // namespace
