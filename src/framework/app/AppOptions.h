#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fw {

// An option a layer above the framework adds to the command line (e.g. --autoplay).
struct ExtraOptionSpec {
    std::string name;       // without the leading dashes
    bool takesValue = false;
    std::string valueName;  // shown in --help, e.g. "K"
    std::string help;
};

// Everything the command line can set. Defaults are what a player starting the game gets.
struct AppOptions {
    bool headless = false;
    bool realtime = false;            // headless only: pace frames at 60 per second
    bool render = true;               // false (headless only): frames are not drawn
    std::optional<std::int64_t> frames;  // stop after this many frames
    std::optional<std::uint64_t> seed;   // random seed; from the clock when absent
    std::string dataDir;              // empty: the user's data directory
    std::string configFile;           // extra configuration file applied last
    std::string assetDir;             // empty: "assets" beside the executable
    std::string screenshotFile;       // save a PNG of the frame given by --frames
    int windowWidth = 540;            // pixels
    int windowHeight = 960;           // pixels
    bool fullscreen = false;
    bool frameStats = false;          // print frame interval figures at exit
    std::map<std::string, std::string> extra;  // values of ExtraOptionSpec options ("" if flag)

    bool Has(const std::string& extraName) const { return extra.count(extraName) != 0; }
};

// Outcome of parsing: either run with the options, or exit at once with the code and text.
struct ParseOutcome {
    bool run = true;
    int exitCode = 0;
    std::string message;  // help, version or error text
};

// Parses argv. Unknown options and bad values give exit code 2 and a message naming them.
ParseOutcome ParseAppOptions(int argc, const char* const* argv, AppOptions& out,
                             const std::vector<ExtraOptionSpec>& extras = {},
                             const std::string& programName = "fruvia");

std::string AppOptionsHelp(const std::string& programName,
                           const std::vector<ExtraOptionSpec>& extras);

}  // namespace fw
