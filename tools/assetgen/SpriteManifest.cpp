/*
 * Reads a plain text list of pictures into checked entries, and writes the 9-slice insets of some
 * of them out as JSON. Load splits each line at whitespace, validates size and options, and stops
 * with an exception at the first bad line, so a manifest it returns holds complete entries with
 * distinct outputs, in the order of the text. Find and WriteSlices work on that list without
 * changing it. WriteSlices relies on Load having checked the insets and does not check them again.
 */
#include "SpriteManifest.h"

#include "AtomicFile.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {

[[noreturn]] void Fail(const std::filesystem::path& file, int line, const std::string& what) {
    throw std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + what);
}

// Succeeds when the whole text is one int. "12px" fails because stoi uses 2 of its 4 characters;
// empty or out-of-range text makes stoi throw, which becomes false. value may already be
// overwritten when the result is false.
bool ParseInt(const std::string& text, int& value) {
    try {
        size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

SpriteManifest SpriteManifest::Load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot open manifest '" + file.string() + "'");
    }
    SpriteManifest manifest;
    std::set<std::string> seen;
    std::string text;
    int lineNo = 0;
    while (std::getline(in, text)) {
        ++lineNo;
        std::istringstream words(text);
        std::vector<std::string> parts;
        for (std::string w; words >> w;) {
            parts.push_back(w);
        }
        // Words come from whitespace splitting, so parts[0] has at least one character. Only a
        // leading '#' makes a comment; further along it is ordinary text.
        if (parts.empty() || parts[0][0] == '#') {
            continue;
        }
        if (parts.size() < 3) {
            Fail(file, lineNo, "expected '<out> <svg> <W>x<H> [name=value ...]'");
        }
        SpriteEntry e;
        e.out = parts[0];
        e.svg = parts[1];
        e.line = lineNo;
        // Splits at the first 'x': "64x32" gives 64 and 32, while "64x32x2" fails because "32x2"
        // is not a whole number.
        size_t x = parts[2].find('x');
        if (x == std::string::npos || !ParseInt(parts[2].substr(0, x), e.width) ||
            !ParseInt(parts[2].substr(x + 1), e.height) || e.width <= 0 || e.height <= 0) {
            Fail(file, lineNo, "size '" + parts[2] + "' is not <W>x<H> with positive numbers");
        }
        for (size_t i = 3; i < parts.size(); ++i) {
            // The first '=' separates name and value, so the value may hold more of them or be
            // empty. It cannot hold spaces, as the line is already split at them.
            size_t eq = parts[i].find('=');
            if (eq == std::string::npos || eq == 0) {
                Fail(file, lineNo, "'" + parts[i] + "' is not name=value");
            }
            std::string name = parts[i].substr(0, eq), value = parts[i].substr(eq + 1);
            if (name == "slice") {
                std::array<int, 4> s{};
                std::istringstream nums(value);
                std::string n;
                int k = 0;
                while (std::getline(nums, n, ',')) {
                    if (k >= 4 || !ParseInt(n, s[k]) || s[k] < 0) {
                        // A fifth number arrives with k at 4, which would pass the count check
                        // below; 5 makes it fail.
                        k = 5;
                        break;
                    }
                    ++k;
                }
                // Opposite insets must leave at least one pixel between them: in a picture 20
                // wide, left 10 and right 9 pass, 10 and 10 do not.
                if (k != 4 || s[0] + s[2] >= e.width || s[1] + s[3] >= e.height) {
                    Fail(file, lineNo,
                         "slice '" + value + "' must be four insets L,T,R,B inside the picture");
                }
                e.slice = s;
            } else {
                e.vars[name] = value;
            }
        }
        if (!seen.insert(e.out).second) {
            Fail(file, lineNo, "output '" + e.out + "' is listed twice");
        }
        manifest.m_Entries.push_back(std::move(e));
    }
    return manifest;
}

// Linear search by exact text. The reference points into the manifest, so it must not outlive it.
const SpriteEntry& SpriteManifest::Find(const std::string& out) const {
    for (const SpriteEntry& e : m_Entries) {
        if (e.out == out) {
            return e;
        }
    }
    throw std::runtime_error("the manifest has no entry for '" + out + "'");
}

void SpriteManifest::WriteSlices(const std::string& prefix,
                                 const std::filesystem::path& file) const {
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const SpriteEntry& e : m_Entries) {
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        if (!e.slice || e.out.rfind(prefix, 0) != 0) {
            continue;
        }
        std::string name = e.out.substr(prefix.size());
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) {
            name.resize(name.size() - 4);
        }
        doc[name] = {{"width", e.width},     {"height", e.height},     {"left", (*e.slice)[0]},
                     {"top", (*e.slice)[1]}, {"right", (*e.slice)[2]}, {"bottom", (*e.slice)[3]}};
    }
    AtomicFile::Write(file, [&](const std::filesystem::path& temp) {
        std::ofstream out(temp);
        out << doc.dump(2) << "\n";
        // Closing flushes the buffered text, so a failed last write shows in the stream state
        // tested next.
        out.close();
        if (!out) {
            throw std::runtime_error("cannot write '" + file.string() + "'");
        }
    });
}

}  // namespace assetgen
