#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

// One picture the build draws: where it goes, which SVG draws it, at what size, and the values
// of the SVG's placeholders.
struct SpriteEntry {
    std::string out;  // path under GameMain/GMResources/, e.g. "UI/Sprites/btn_green.png"
    std::string svg;  // path under assets/art/
    int width = 0;    // pixels
    int height = 0;   // pixels
    std::optional<std::array<int, 4>> slice;  // 9-slice insets left, top, right, bottom, pixels
    std::map<std::string, std::string> vars;  // placeholder name -> text
    int line = 0;                             // line of the manifest, for messages
};

// The art manifest (assets/art/sprites.txt): one picture per line,
//   <out> <svg> <W>x<H> [slice=L,T,R,B] [name=value ...]
// with '#' starting a comment line. The build script reads the same lines to know every output,
// so the format stays this plain on purpose.
class SpriteManifest {
public:
    // Reads and checks the manifest. Throws std::runtime_error with file and line on errors
    // (bad size, bad slice, a duplicated output).
    static SpriteManifest Load(const std::filesystem::path& file);

    const std::vector<SpriteEntry>& Entries() const { return m_Entries; }
    // The entry whose out equals path; throws when there is none.
    const SpriteEntry& Find(const std::string& out) const;

    // Writes the 9-slice insets of every entry under prefix (e.g. "UI/Sprites/") as JSON:
    // { "<name without prefix and .png>": { "width", "height", "left", "top", "right",
    // "bottom" } }.
    void WriteSlices(const std::string& prefix, const std::filesystem::path& file) const;

private:
    std::vector<SpriteEntry> m_Entries;
};

}  // namespace assetgen
