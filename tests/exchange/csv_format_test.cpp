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

// The process number in the name keeps test programs running side by side off each other's files.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("tdpcsv-" + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Texts lose their trailing blanks, are quoted and have inner quotes doubled; numbers go out bare.
// AppendField puts the commas between fields, so StartLine has to come first.
TEST(CsvFormat, WritesTheLineOfEachFieldKind) {
    CsvExchangeFile csv;
    csv.StartLine();
    csv.AppendField(rt::Value("ABBA   "), "@s50");
    csv.AppendField(rt::Value("Say \"Hi\""), "@s50");
    csv.AppendField(rt::Value(""), "@s30");
    csv.AppendField(rt::Value(std::int64_t{1995}), "@n_4b"); // width and format not applied
    csv.AppendField(rt::Value(std::int64_t{0}), "@n3");
    // Times count hundredths of a second plus 1: 3:45 is 225 seconds, so 225 * 100 + 1 = 22501.
    csv.AppendField(rt::Value(std::int64_t{22501}), "@T4");
    csv.AppendField(rt::Value(""), "s30"); // the at sign may be left out
    EXPECT_EQ(csv.Line(), R"("ABBA","Say ""Hi""","",1995,0,"00:03:45","")");
}

TEST(CsvFormat, HeaderNamesAreQuotedWithoutDoubling) {
    CsvExchangeFile csv;
    csv.StartLine();
    // The third argument marks a header name. In the second name "[" and "," become underscores
    // and "]" a blank: "X[1,2]" turns into "X_1_2 " and is then trimmed.
    csv.AppendField(rt::Value("TUN:Artist"), "@s50", true);
    csv.AppendField(rt::Value("X[1,2]"), "@s50", true);
    EXPECT_EQ(csv.Line(), R"("TUN:Artist","X_1_2")"); // the blank a "]" leaves at the end goes
}

// NextField returns 1 for a quoted field, 2 for a plain one and 0 at the end of the line, and
// leaves the text in Work.
TEST(CsvFormat, ReadsFieldsAsTheTableSays) {
    struct Case {
        const char* line;
        std::vector<std::pair<int, std::string>> fields; // kind and text, then 0
    };
    // A comma at the end opens no further field, with or without blanks after it. A quote left
    // open takes the rest, commas included. Text after a closing quote is dropped but leaves an
    // empty plain field: "ab"x,c gives ab, an empty text and c.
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
        // The end is reported by 0 together with an empty Work, so the last field's text does not
        // linger.
        EXPECT_EQ(csv.NextField(), 0) << c.line;
        EXPECT_EQ(csv.Work(), "") << c.line;
    }
}

// Conversion depends on the picture and on the kind of field: a quoted time under @T4 becomes its
// number, a plain 12 stays, and a text that merely looks like a time stays under @S1000.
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
    // A fixed seed, so a failure comes back with the same texts on the next run.
    std::mt19937 random(33);
    // Mixes the format's own characters, quote and comma, with characters of two, three and four
    // bytes in UTF-8.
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
                // Zero to seven pieces, so empty fields occur too.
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
        // The export must be closed before the file is read back: an import is refused while it is
        // being written.
        ASSERT_TRUE(out.CloseExport());
        EXPECT_TRUE(none.Asked().empty());
    }
    const std::string raw = Slurp(path);
    EXPECT_EQ(raw.substr(raw.size() - 2), "\r\n");
    CsvExchangeFile in;
    // OpenImport returns the size of the file in bytes.
    EXPECT_EQ(in.OpenImport(path), static_cast<std::int64_t>(raw.size()));
    for (const auto& fields : lines) {
        ASSERT_GT(in.ReadLine(), 0);
        for (const std::string& text : fields) {
            // Kind 1 even for an empty text, because the export writes it as a pair of quotes.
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
        // The bytes above 0x7F are not valid UTF-8 here, so the reader must fall back to
        // Windows-1252, where 0x93 and 0x94 are curly quotes. These do not count as the quotes of
        // the format.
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
    // ReadLine returns the length with the line end: five letters and one line feed.
    EXPECT_EQ(in.ReadLine(), 6);
    in.NextField();
    EXPECT_EQ(in.Work(), "plain");
    EXPECT_EQ(in.ReadLine(), 0);
    in.CloseImport();
    std::filesystem::remove(path);
}

// Records as the import reads them from a file: each field's kind and text, the first line of
// the file each record starts on.
struct ReadRecord {
    std::int64_t line;
    std::vector<std::pair<int, std::string>> fields;
};
// Both the end of the file and a failed read end the loop, so a failure shows as missing records.
// The bytes must not be empty, since OpenImport returns 0 for an empty file.
std::vector<ReadRecord> ReadAll(const std::string& bytes) {
    const std::string path = TempPath("records.csv");
    std::ofstream(path, std::ios::binary) << bytes;
    std::vector<ReadRecord> out;
    CsvExchangeFile in;
    EXPECT_GT(in.OpenImport(path), 0);
    while (in.ReadLine() > 0) {
        // LineNumber is taken straight after ReadLine, while it still belongs to this record.
        ReadRecord r{in.LineNumber(), {}};
        for (int kind; (kind = in.NextField()) != 0;)
            r.fields.emplace_back(kind, in.Work());
        out.push_back(r);
    }
    std::filesystem::remove(path);
    return out;
}

TEST(CsvFormat, RecordsEndAtAnyLineEndOutsideQuotes) {
    using F = std::vector<std::pair<int, std::string>>;
    const struct {
        const char* name;
        std::string bytes;
        std::vector<ReadRecord> records;
    } cases[] = {
        {"CR LF, LF and CR alone",
         "a,b\r\nc\nd\re\r",
         {{1, F{{2, "a"}, {2, "b"}}}, {2, F{{2, "c"}}}, {3, F{{2, "d"}}}, {4, F{{2, "e"}}}}},
        {"a byte-order mark before the first field",
         "\xEF\xBB\xBF\"TUN:Artist\",x\r\n",
         {{1, F{{1, "TUN:Artist"}, {2, "x"}}}}},
        {"a quoted field runs over line ends",
         "\"one\r\ntwo, \"\"3\"\"\nfour\rfive\",x\r\nnext\r\n",
         {{1, F{{1, "one\r\ntwo, \"3\"\nfour\rfive"}, {2, "x"}}}, {5, F{{2, "next"}}}}},
        {"a quote inside a plain field is no opening quote",
         "a\"b,c\r\nd\r\n",
         {{1, F{{2, "a\"b"}, {2, "c"}}}, {2, F{{2, "d"}}}}},
        {"a quote never closed takes the rest of its line only",
         "x,\"open\r\ny\r\nz",
         {{1, F{{2, "x"}, {1, "open"}}}, {2, F{{2, "y"}}}, {3, F{{2, "z"}}}}},
    };
    for (const auto& c : cases) {
        const std::vector<ReadRecord> got = ReadAll(c.bytes);
        // Must hold before the loop uses one index for both lists.
        ASSERT_EQ(got.size(), c.records.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].line, c.records[i].line) << c.name << " record " << i;
            EXPECT_EQ(got[i].fields, c.records[i].fields) << c.name << " record " << i;
        }
    }
}

TEST(CsvFormat, FieldsThatAreNoTextAreNamed) {
    const std::string path = TempPath("faults.csv");
    // The explicit length 7 keeps the NUL inside the string; without it the literal would end
    // there. The encoding is judged field by field: é arrives once as UTF-8 and once as
    // Windows-1252 in the same line.
    std::ofstream(path, std::ios::binary)
        << "\"ok\"," << std::string("\"nu\0l\",", 7) // a NUL
        << "\"caf\xc3\xa9 \xff\","                   // UTF-8 with a byte that is not
        << "\"Caf\xe9\",\"x\x81y\"\r\n";             // Windows-1252, with a byte it does not define
    CsvExchangeFile in;
    ASSERT_GT(in.OpenImport(path), 0);
    ASSERT_GT(in.ReadLine(), 0);
    // For a faulty field the text is only a label for the failure message; it is not compared.
    const std::vector<std::pair<std::string, bool>> expected = {
        {"ok", false}, {"nul", true}, {"", true}, {"Café", false}, {"", true}};
    for (const auto& [text, faulty] : expected) {
        ASSERT_NE(in.NextField(), 0);
        EXPECT_EQ(!in.FieldFault().empty(), faulty) << text << ": " << in.FieldFault();
        if (!faulty) {
            EXPECT_EQ(in.Work(), text);
        }
    }
    std::filesystem::remove(path);
}

TEST(CsvFormat, Utf16FilesAreRefused) {
    for (const std::string& bom : {std::string("\xFF\xFE"), std::string("\xFE\xFF")}) {
        const std::string path = TempPath("utf16.csv");
        // Length 6 keeps the NUL bytes. The body is the same in both rounds, so only the
        // byte-order mark differs.
        std::ofstream(path, std::ios::binary) << bom << std::string("a\0,\0b\0", 6);
        rt::ScriptedMessages messages;
        CsvExchangeFile in;
        // A refusal returns 0, as an empty file does; the message is what tells them apart.
        EXPECT_EQ(in.OpenImport(path), 0);
        ASSERT_EQ(messages.Asked().size(), 1u);
        EXPECT_EQ(messages.Asked()[0].caption, "Cannot OPEN " + path);
        EXPECT_NE(messages.Asked()[0].text.find("UTF-16"), std::string::npos);
        std::filesystem::remove(path);
    }
}

TEST(CsvFormat, AFileThatChangesWhileReadFails) {
    const std::string path = TempPath("shrinks.csv");
    {
        std::ofstream out(path, std::ios::binary);
        // About 269,000 bytes in all, so that much of the file should still be unread after the
        // first line.
        for (int i = 0; i < 20000; ++i)
            out << "\"line " << i << "\"\r\n";
    }
    CsvExchangeFile in;
    ASSERT_GT(in.OpenImport(path), 0);
    ASSERT_GT(in.ReadLine(), 0);
    // The first ten lines take 10 bytes each, so the cut falls exactly on a line end and leaves no
    // broken line to give it away.
    std::filesystem::resize_file(path, 100);
    std::int64_t got = 0;
    int lines = 1;
    // Lines read ahead may still arrive, so their number is not fixed; what counts is that the
    // reading ends with -1 and not with the 0 of a normal end.
    while ((got = in.ReadLine()) > 0)
        ++lines;
    EXPECT_EQ(got, -1) << "after " << lines << " lines";
    EXPECT_NE(in.Failure().find("changed"), std::string::npos) << in.Failure();
    std::filesystem::remove(path);
}

TEST(CsvFormat, TwoExportsNeverShareAFile) {
    const std::string path = TempPath("shared.csv");
    rt::ScriptedMessages messages;
    CsvExchangeFile first, second;
    // The first export holds the file from here until CloseExport; both attempts in between must
    // fail.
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
    // The first export's line is intact, so the refused attempts neither emptied the file nor
    // wrote to it.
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
    // The same object is used again after the empty file, so an import that opened nothing must
    // leave it ready for the next.
    EXPECT_EQ(in.OpenImport(TempPath("missing.csv")), 0);
    ASSERT_EQ(messages.Asked().size(), 1u);
    EXPECT_EQ(messages.Asked()[0].caption.rfind("Cannot OPEN ", 0), 0u);
    // Error 2 is the system's number for a file that does not exist.
    EXPECT_EQ(messages.Asked()[0].text.rfind("Error #2 - ", 0), 0u);
    std::filesystem::remove(empty);
}

} // namespace
