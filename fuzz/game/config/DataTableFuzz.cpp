// The game's 27 table row types in both table forms. The first byte picks the row type, the
// second the direction:
//   even: the rest is a table's text form; what compiles must dump to text that compiles to the
//         same bytes again (text -> binary -> text -> binary);
//   odd:  the rest is a table's binary form, arbitrary bytes; what dumps must compile back to
//         bytes that dump to the same text.
// Any refusal must be fw::DataTableError.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/data/DataTableError.h"
#include "fuzz/FuzzSupport.h"
#include "game/config/GMDataRowTypes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size < 2) {
        return 0;
    }
    const auto types = tavrik::GMDataRowTypes::All();
    FUZZ_CHECK(types.size() == 27);
    const tavrik::GMDataRowType& type = types[data[0] % types.size()];
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    if (data[1] % 2 == 0) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = type.Compile(fuzz::Text(rest.data(), rest.size()), "fuzz.txt");
        } catch (const fw::DataTableError&) {
            return 0;
        }
        const std::string text = type.Dump(bytes, "fuzz.bytes");
        FUZZ_CHECK(type.Compile(text, "fuzz.dump") == bytes);
    } else {
        std::string text;
        try {
            text = type.Dump(rest, "fuzz.bytes");
        } catch (const fw::DataTableError&) {
            return 0;
        }
        std::vector<std::uint8_t> bytes;
        try {
            bytes = type.Compile(text, "fuzz.dump");
        } catch (const fw::DataTableError&) {
            // A dump of arbitrary bytes may hold texts the text form cannot carry (a tab, a line
            // break); it must then be refused, never misread.
            return 0;
        }
        FUZZ_CHECK(type.Dump(bytes, "fuzz.bytes") == text);
    }
    return 0;
}
