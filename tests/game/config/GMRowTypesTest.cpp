/*
 * Pins down how row types turn one table line into fields, and how the same row travels as binary
 * and JSON. Text columns are counted from 0, with the id in column 1 and the data from column 3
 * on. WriteBinary() gives a bare record, while a compiled table puts the record's length in front
 * of it. The last test walks the GMDataRowTypes catalogue and checks that its names and lookups
 * agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/data/BinaryWriter.h"
#include "framework/data/DataTable.h"
#include "framework/data/DataTableError.h"
#include "game/config/GMDataRowTypes.h"
#include "game/config/GMFruitInfo.h"
#include "game/config/GMSkillInfo.h"
#include "game/config/GMSoundInfo.h"
#include "game/config/GMUISoundInfo.h"

namespace {

using tavrik::GMFruitInfo;

TEST(GMRowTypes, FruitInfoTextRowReadsFieldsFromColumnThreeOn) {
    GMFruitInfo row;
    // The leading tab makes column 0 empty, so 7 is column 1, the comment is column 2 and is
    // skipped, and Drag to Probability are columns 3 to 6.
    ASSERT_TRUE(row.ParseDataRow("\t7\ta comment\t0.5\t1.2\t4\t0.25", {}));
    EXPECT_EQ(row.Id(), 7);
    EXPECT_EQ(row.Drag(), 0.5f);
    EXPECT_EQ(row.Mass(), 1.2f);
    EXPECT_EQ(row.Score(), 4);
    EXPECT_EQ(row.Probability(), 0.25f);
    EXPECT_EQ(row.ErrorCode(), 0);
}

TEST(GMRowTypes, SoundAndUISoundHoldVolumeAndPriorityInOppositeOrder) {
    const char* line = "\t3\tclick\tui_click\t0.8\t10";
    tavrik::GMSoundInfo sound;
    ASSERT_TRUE(sound.ParseDataRow(line, {}));
    EXPECT_EQ(sound.Sound(), "click");
    EXPECT_EQ(sound.AssetName(), "ui_click");
    EXPECT_EQ(sound.Volume(), 0.8f);
    EXPECT_EQ(sound.Priority(), 10);

    // The same line fits GMSoundInfo, where column 4 is the float Volume. Here column 4 is the
    // whole number Priority, so "0.8" is rejected and the error must name the column and the text.
    tavrik::GMUISoundInfo uiSound;
    try {
        uiSound.ParseDataRow(line, {});
        ADD_FAILURE() << "column 4 of UISoundInfo is the int32 Priority";
    } catch (const fw::DataTableError& e) {
        EXPECT_NE(std::string(e.what()).find("column 4 (Priority): '0.8' is not a valid int32"),
                  std::string::npos)
            << e.what();
    }
}

TEST(GMRowTypes, FruitInfoBinaryRecordOfId300) {
    GMFruitInfo text;
    ASSERT_TRUE(text.ParseDataRow("\t300\t\t0.5\t1.2\t4\t0.25", {}));
    const std::vector<std::uint8_t> record = text.WriteBinary();
    ASSERT_GE(record.size(), 2u);
    // The id is stored seven bits at a time, lowest first: 300 is 2 * 128 + 44, so the first byte
    // is 44 with the high bit set (0xAC) and the second is 2.
    EXPECT_EQ(record[0], 0xAC);
    EXPECT_EQ(record[1], 0x02);
    // Two bytes for the id, four for each of the three floats, and one for Score, since 4 fits
    // into seven bits: 15 in all.
    EXPECT_EQ(record.size(), 2u + 4u + 4u + 1u + 4u);

    // The compiled table starts with the record length, then the id.
    const auto* type = tavrik::GMDataRowTypes::FindByTableName("FruitInfo");
    ASSERT_NE(type, nullptr);
    const auto bytes = type->Compile("\t300\t\t0.5\t1.2\t4\t0.25\n", "mem");
    // The length 15 takes a single byte, so the id's two bytes move to positions 1 and 2.
    ASSERT_EQ(bytes.size(), 1 + record.size());
    EXPECT_EQ(bytes[0], record.size());
    EXPECT_EQ(bytes[1], 0xAC);
    EXPECT_EQ(bytes[2], 0x02);

    GMFruitInfo binary;
    // Starts at 1 and takes one byte less, because the row parser expects the record without its
    // length prefix.
    ASSERT_TRUE(binary.ParseDataRow(bytes, 1, bytes.size() - 1, {}));
    EXPECT_EQ(binary.Serialization(), text.Serialization());
}

TEST(GMRowTypes, BinaryRecordOutsideTheBufferIsAnError) {
    const std::vector<std::uint8_t> bytes = {0x01, 0x02};
    GMFruitInfo row;
    // Five bytes from offset 1 would end at 6 in a buffer of 2. The next call shows that an offset
    // beyond the end is an error even for a length of 0.
    EXPECT_THROW(row.ParseDataRow(bytes, 1, 5, {}), fw::DataTableError);
    EXPECT_THROW(row.ParseDataRow(bytes, 3, 0, {}), fw::DataTableError);
}

TEST(GMRowTypes, JsonByFieldName) {
    GMFruitInfo row;
    ASSERT_TRUE(row.ParseDataRow("\t5\t\t0.25\t2\t5\t0.5", {}));
    EXPECT_EQ(row.Serialization(),
              R"({"ErrorCode":0,"Id":5,"Drag":0.25,"Mass":2.0,"Score":5,"Probability":0.5})");
    const auto copy = GMFruitInfo::Deserialization<GMFruitInfo>(row.Serialization());
    EXPECT_EQ(copy.Id(), 5);
    EXPECT_EQ(copy.Mass(), 2.f);
    // A field of the wrong type and a root that is not an object both throw instead of leaving
    // defaults.
    EXPECT_THROW(GMFruitInfo::Deserialization<GMFruitInfo>(R"({"Mass":"heavy"})"),
                 std::invalid_argument);
    EXPECT_THROW(GMFruitInfo::Deserialization<GMFruitInfo>("[1]"), std::invalid_argument);
}

class SkillTexts : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(skill.ParseDataRow(
            "\t1\t\tDash\tIcon\t1\t100\t10\t50\t1.5\t0.1\t0.02\t1\t0\t5\tFirst text\tSecond text",
            {}));
    }
    // Catches only std::out_of_range, so any other exception fails the calling test instead of
    // passing for a message.
    static std::string ErrorOf(const std::function<void()>& fn) {
        try {
            fn();
        } catch (const std::out_of_range& e) {
            return e.what();
        }
        return "no error";
    }
    tavrik::GMSkillInfo skill;
};

TEST_F(SkillTexts, KeyedArraysAreBuiltByBothParsers) {
    // The last two columns each become an array of one entry. The entry is found by key, 1 for the
    // first array and 2 for the second, or by position, which is 0 in both.
    EXPECT_EQ(skill.IntroductionCount(), 1);
    EXPECT_EQ(skill.GetIntroduction(1), "First text");
    EXPECT_EQ(skill.GetIntroductionAt(0), "First text");
    EXPECT_EQ(skill.InreoductionCount(), 1);
    EXPECT_EQ(skill.GetInreoduction(2), "Second text");
    EXPECT_EQ(skill.GetInreoductionAt(0), "Second text");

    const std::vector<std::uint8_t> record = skill.WriteBinary();
    tavrik::GMSkillInfo fromBinary;
    ASSERT_TRUE(fromBinary.ParseDataRow(record, 0, record.size(), {}));
    EXPECT_EQ(fromBinary.GetIntroduction(1), "First text");
    EXPECT_EQ(fromBinary.GetInreoduction(2), "Second text");
    EXPECT_EQ(tavrik::GMSkillInfo::Deserialization<tavrik::GMSkillInfo>(skill.Serialization())
                  .GetInreoductionAt(0),
              "Second text");
}

TEST_F(SkillTexts, InvalidKeysAndIndexesRaiseErrorsNamingThem) {
    // Each of these two keys is valid in the other array only, so mixing the arrays up would make
    // the calls succeed.
    EXPECT_EQ(ErrorOf([&] { skill.GetIntroduction(2); }), "GetIntroduction with invalid id '2'.");
    EXPECT_EQ(ErrorOf([&] { skill.GetInreoduction(1); }), "GetInreoduction with invalid id '1'.");
    EXPECT_EQ(ErrorOf([&] { skill.GetIntroductionAt(1); }),
              "GetIntroductionAt with invalid index '1'.");
    EXPECT_EQ(ErrorOf([&] { skill.GetIntroductionAt(-1); }),
              "GetIntroductionAt with invalid index '-1'.");
    EXPECT_EQ(ErrorOf([&] { skill.GetInreoductionAt(1); }),
              "GetInreoductionAt with invalid index '1'.");
}

TEST(GMRowTypes, EverySchemaStartsWithTheIdInColumnOneAndNamesAreUnique) {
    const auto all = tavrik::GMDataRowTypes::All();
    ASSERT_EQ(all.size(), 27u);
    for (const auto& type : all) {
        EXPECT_EQ(type.RowTypeName, "Tavrik.GM" + std::string(type.TableName));
        // Compares addresses: the lookup must return the catalogue's own entry, not an equal one.
        EXPECT_EQ(tavrik::GMDataRowTypes::FindByTableName(type.TableName), &type);
        EXPECT_EQ(tavrik::GMDataRowTypes::FindByRowTypeName(type.RowTypeName), &type);
        // The dump header names the columns; its second column is always the Id.
        const std::string header = type.Dump({}, "empty");
        // rfind with position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(header.rfind("#\tId\t", 0), 0u) << type.TableName << ": " << header;
    }
    EXPECT_EQ(tavrik::GMDataRowTypes::FindByTableName("Nope"), nullptr);
}

}  // namespace
