/*
 * Pins the binary form of data tables from single values up to whole tables. The value tests
 * compare BinaryWriter and BinaryReader with literal bytes, so a mistake shared by both sides
 * still shows. The table tests build length-prefixed records with Record, join them with Concat
 * and pass them to DataTable::ParseBinary. Failures arrive as exceptions, which ErrorOf turns into
 * text for substring checks. The last tests tie the binary form to the text form through the row
 * schema.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DataTableTestRow.h"
#include "framework/data/BinaryReader.h"
#include "framework/data/BinaryWriter.h"
#include "framework/data/DataTable.h"
#include "framework/data/DataTableError.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encode7Bit(std::int32_t value) {
    fw::BinaryWriter w;
    w.Write7BitEncodedInt32(value);
    return w.Take();
}

// An empty result means fn returned normally. Exceptions of other types pass through and fail the
// calling test.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const fw::DataTableError& e) {
        return e.what();
    }
    return {};
}

TEST(BinaryForm, SevenBitIntegers) {
    struct Case {
        std::int32_t value;
        Bytes bytes;
    };
    // Each byte holds seven bits, lowest group first, with 0x80 set while more follow: 300 gives
    // 0x2C | 0x80 = 0xAC, then 300 >> 7 = 0x02. Negative values go out as their unsigned 32-bit
    // pattern and so take five bytes, the fifth holding just the top four bits (0x0F for -1).
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        {-1, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {-2147483647 - 1, {0x80, 0x80, 0x80, 0x80, 0x08}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encode7Bit(c.value), c.bytes) << c.value;
        fw::BinaryReader r(c.bytes);
        EXPECT_EQ(r.Read7BitEncodedInt32(), c.value);
        // Reaching the end shows that the reader consumed exactly the bytes the encoding uses.
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(BinaryForm, ASixthIntegerByteOrAMissingOneFails) {
    // Five groups of seven bits already cover 32 bits, so a fifth byte that still announces
    // another is an invalid number, not a short read.
    const Bytes six = {0x80, 0x80, 0x80, 0x80, 0x80, 0x00};
    EXPECT_EQ(ErrorOf([&] { fw::BinaryReader(six).Read7BitEncodedInt32(); }),
              "7 bit encoded int is invalid.");
    // Both bytes have 0x80 set, so the reader needs a third one and must report the missing data
    // instead.
    const Bytes cut = {0x80, 0x80};
    EXPECT_NE(ErrorOf([&] {
                  fw::BinaryReader(cut).Read7BitEncodedInt32();
              }).find("unexpected end of the row"),
              std::string::npos);
}

TEST(BinaryForm, FloatsAreLittleEndianBoolsAnyNonZeroStringsByteLengthPrefixed) {
    fw::BinaryWriter w;
    w.WriteSingle(1.0f);
    w.WriteBoolean(true);
    w.WriteString("");
    w.WriteString("香");
    // 1.0f is 0x3F800000, stored low byte first. The empty string is a lone 0x00, and the single
    // character counts as 3 because the prefix counts UTF-8 bytes.
    EXPECT_EQ(w.Bytes(), (Bytes{0x00, 0x00, 0x80, 0x3F, 0x01, 0x00, 0x03, 0xE9, 0xA6, 0x99}));

    // Written by hand because WriteBoolean(true) emits 0x01, and the reader has to accept 0x02 as
    // well.
    const Bytes in = {0x00, 0x00, 0x80, 0x3F, 0x02, 0x00, 0x03, 0xE9, 0xA6, 0x99};
    fw::BinaryReader r(in);
    EXPECT_EQ(r.ReadSingle(), 1.0f);
    EXPECT_TRUE(r.ReadBoolean()) << "any non-zero byte is true";
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_EQ(r.ReadString(), "香");
    EXPECT_TRUE(r.AtEnd());

    // The prefix promises five bytes but two follow.
    const Bytes longerThanData = {0x05, 'a', 'b'};
    EXPECT_NE(ErrorOf([&] { fw::BinaryReader(longerThanData).ReadString(); }).find("a string"),
              std::string::npos);
    // These five bytes decode to -1, which must be refused before it is used as a length.
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    EXPECT_NE(ErrorOf([&] { fw::BinaryReader(negative).ReadString(); }).find("negative"),
              std::string::npos);
}

// Row records of TestRow: Id, Count, Weight, Enabled, Label.
Bytes Record(std::int32_t id, std::int32_t count, float weight, bool enabled,
             const std::string& label, const Bytes& trailing = {}) {
    // The body gets its own writer because its size has to be known before the prefix is written.
    // Values carry no names or tags, so the order here must match the schema. The trailing bytes
    // fall inside the counted length.
    fw::BinaryWriter row;
    row.Write7BitEncodedInt32(id);
    row.Write7BitEncodedInt32(count);
    row.WriteSingle(weight);
    row.WriteBoolean(enabled);
    row.WriteString(label);
    row.WriteBytes(trailing);
    fw::BinaryWriter out;
    // The prefix counts the body alone, not its own bytes.
    out.Write7BitEncodedInt32(static_cast<std::int32_t>(row.Bytes().size()));
    out.WriteBytes(row.Bytes());
    return out.Take();
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

TEST(BinaryTable, RecordsAreReadOneByOneAndLeftoverBytesIgnored) {
    // The second record carries three extra 0xFF bytes after its Label. A parser that went on from
    // the last field it read, and not from the prefixed length, would take them for the next
    // record's length.
    const Bytes data =
        Concat({Record(300, -5, 2.5f, true, "a"), Record(2, 7, -1.f, false, "", {0xFF, 0xFF, 0xFF}),
                Record(3, 0, 0.f, true, "end")});
    // In order: 300 takes two bytes, -5 five, the float four, the bool one and "a" two, 14 in
    // total.
    EXPECT_EQ(data[0], 2 + 5 + 4 + 1 + 2) << "the record length comes first";
    EXPECT_EQ(data[1], 0xAC);
    EXPECT_EQ(data[2], 0x02);

    fw::DataTable<fwtest::TestRow> table{"TestRow"};
    table.ParseBinary(data, "t.bytes");
    ASSERT_EQ(table.Count(), 3u);
    const auto rows = table.GetAllDataRows();
    // Rows keep file order and are not sorted by Id, so 300 comes before 2.
    EXPECT_EQ(rows[0].Id(), 300);
    EXPECT_EQ(rows[0].Count(), -5);
    EXPECT_EQ(rows[0].Weight(), 2.5f);
    EXPECT_EQ(rows[1].Label(), "");
    EXPECT_EQ(rows[2].Label(), "end") << "the next record starts right after the current one";
}

TEST(BinaryTable, BrokenRecordsFailWithRowNumberAndKeepEarlierRows) {
    const Bytes good = Record(1, 1, 1.f, true, "x");
    struct Case {
        const char* what;
        Bytes bad;
        const char* reason;
    };
    // The first case declares three bytes: Id and Count use two, leaving one for the four-byte
    // Weight, and the read must not spill into the next record. In the second, 0x7F claims 127
    // bytes while 16 follow.
    const Case cases[] = {
        {"record shorter than its fields", {0x03, 0x02, 0x01, 0x00}, "field 'Weight'"},
        {"record length past the end", {0x7F, 0x02, 0x01}, "runs past the end of the file"},
        {"bad 7-bit id",
         {0x06, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
         "7 bit encoded int is invalid."},
        {"bad 7-bit length", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, "7 bit encoded int is invalid."},
        {"empty record", {0x00}, "field 'Id'"},
        {"duplicate id", Record(1, 2, 2.f, false, "y"), "duplicate id 1"},
    };
    for (const Case& c : cases) {
        fw::DataTable<fwtest::TestRow> table{"TestRow", "", "Test"};
        // The good record is 10 bytes long, so row 2 starts at byte 10. The valid record after the
        // bad one shows that parsing stops: Id 5 would otherwise raise the count to 2.
        const Bytes data = Concat({good, c.bad, Record(5, 1, 1.f, true, "after")});
        const std::string error = ErrorOf([&] { table.ParseBinary(data, "Assets/Test.bytes"); });
        EXPECT_NE(error.find("Data table 'Test' (Assets/Test.bytes) row 2 at byte " +
                             std::to_string(good.size())),
                  std::string::npos)
            << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(table.Count(), 1u) << c.what;
        EXPECT_TRUE(table.HasDataRow(1)) << c.what;
    }
}

TEST(BinaryTable, SchemaWritesWhatItReads) {
    fw::DataTable<fwtest::TestRow> text{"TestRow"};
    // Columns 0 and 2 belong to no field and stay empty. The values cover a negative Id, the
    // largest int32, a fraction that float holds exactly, and a Label whose outer spaces must
    // survive.
    text.ParseText("\t-9\t\t2147483647\t-0.1875\tTrue\t 中 文 \n\t4\t\t0\t0\tFalse\t\n");
    fw::BinaryWriter out;
    for (const auto& row : text.GetAllDataRows()) {
        const Bytes record = fwtest::TestRow::Schema().WriteBinary(row);
        // WriteBinary returns the body without its length, so the prefix is added here.
        out.Write7BitEncodedInt32(static_cast<std::int32_t>(record.size()));
        out.WriteBytes(record);
    }
    fw::DataTable<fwtest::TestRow> binary{"TestRow"};
    binary.ParseBinary(out.Bytes());
    ASSERT_EQ(binary.Count(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& a = text.GetAllDataRows()[i];
        const auto& b = binary.GetAllDataRows()[i];
        EXPECT_EQ(a.Id(), b.Id());
        EXPECT_EQ(a.Count(), b.Count());
        EXPECT_EQ(a.Weight(), b.Weight());
        EXPECT_EQ(a.Enabled(), b.Enabled());
        EXPECT_EQ(a.Label(), b.Label());
        EXPECT_EQ(fwtest::TestRow::Schema().WriteText(a), fwtest::TestRow::Schema().WriteText(b));
    }
    // Comparing with the literal catches a writer error that would alter both rows alike and pass
    // the loop above.
    EXPECT_EQ(fwtest::TestRow::Schema().WriteText(text.GetAllDataRows()[0]),
              "\t-9\t\t2147483647\t-0.1875\tTrue\t 中 文 ");
}

TEST(BinaryTable, TextWriterRefusesValuesTheTextFormCannotCarry) {
    fw::DataTable<fwtest::TestRow> table{"TestRow"};
    // The length prefix lets a binary Label hold a tab. In text that tab would split the Label
    // into two columns, so WriteText has to throw.
    table.ParseBinary(Record(1, 0, 0.f, false, "tab\there"));
    EXPECT_NE(ErrorOf([&] {
                  fwtest::TestRow::Schema().WriteText(table.GetAllDataRows()[0]);
              }).find("column 6 (Label)"),
              std::string::npos);
}

}  // namespace
