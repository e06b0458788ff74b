#include "framework/app/AppOptions.h"

#include <charconv>
#include <sstream>

namespace fw {

namespace {

struct Builtin {
    const char* name;
    const char* valueName;  // nullptr: a flag
    const char* help;
};

const Builtin kBuiltins[] = {
    {"help", nullptr, "show this help and exit"},
    {"version", nullptr, "show the version and exit"},
    {"headless", nullptr, "run without a window (software rendering, silent audio)"},
    {"realtime", nullptr, "with --headless: run at 60 frames per second instead of flat out"},
    {"no-render", nullptr, "with --headless: skip drawing frames (fastest; no screenshots)"},
    {"frames", "N", "stop after N frames"},
    {"seed", "N", "seed of the random engine, so a run replays exactly"},
    {"data-dir", "DIR", "keep player data, settings and logs in DIR"},
    {"config", "FILE", "apply the configuration FILE over the built-in one"},
    {"assets", "DIR", "read the asset tree from DIR"},
    {"screenshot", "FILE", "save the last frame (see --frames) as a PNG file"},
    {"window-size", "WxH", "window or off-screen size in pixels (default 540x960)"},
    {"fullscreen", nullptr, "open the window full screen"},
};

template <typename T>
bool ParseNumber(const std::string& text, T& out) {
    if (text.empty()) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

ParseOutcome Fail(const std::string& programName, const std::string& what) {
    return {false, 2, programName + ": " + what + "\nTry '" + programName + " --help'."};
}

}  // namespace

std::string AppOptionsHelp(const std::string& programName,
                           const std::vector<ExtraOptionSpec>& extras) {
    std::ostringstream out;
    out << "Usage: " << programName << " [options]\n\nOptions:\n";
    auto line = [&out](const std::string& name, const std::string& value, const std::string& h) {
        std::string left = "  --" + name + (value.empty() ? "" : " " + value);
        out << left;
        for (std::size_t i = left.size(); i < 24; ++i) {
            out << ' ';
        }
        out << ' ' << h << '\n';
    };
    for (const Builtin& b : kBuiltins) {
        line(b.name, b.valueName ? b.valueName : "", b.help);
    }
    for (const ExtraOptionSpec& e : extras) {
        line(e.name, e.takesValue ? e.valueName : "", e.help);
    }
    return out.str();
}

ParseOutcome ParseAppOptions(int argc, const char* const* argv, AppOptions& out,
                             const std::vector<ExtraOptionSpec>& extras,
                             const std::string& programName) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            return Fail(programName, "unexpected argument '" + arg + "'");
        }
        std::string name = arg.substr(2);
        std::string value;
        bool hasInlineValue = false;
        if (auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            hasInlineValue = true;
        }
        const Builtin* builtin = nullptr;
        for (const Builtin& b : kBuiltins) {
            if (name == b.name) {
                builtin = &b;
            }
        }
        const ExtraOptionSpec* extra = nullptr;
        for (const ExtraOptionSpec& e : extras) {
            if (name == e.name) {
                extra = &e;
            }
        }
        if (!builtin && !extra) {
            return Fail(programName, "unknown option '--" + name + "'");
        }
        bool takesValue = builtin ? builtin->valueName != nullptr : extra->takesValue;
        if (takesValue && !hasInlineValue) {
            if (i + 1 >= argc) {
                return Fail(programName, "option '--" + name + "' needs a value");
            }
            value = argv[++i];
        } else if (!takesValue && hasInlineValue) {
            return Fail(programName, "option '--" + name + "' takes no value");
        }

        if (extra) {
            out.extra[name] = value;
            continue;
        }
        if (name == "help") {
            return {false, 0, AppOptionsHelp(programName, extras)};
        } else if (name == "version") {
            return {false, 0, programName + " " + FRUVIA_VERSION};
        } else if (name == "headless") {
            out.headless = true;
        } else if (name == "realtime") {
            out.realtime = true;
        } else if (name == "no-render") {
            out.render = false;
        } else if (name == "fullscreen") {
            out.fullscreen = true;
        } else if (name == "frames") {
            std::int64_t n = 0;
            if (!ParseNumber(value, n) || n < 1) {
                return Fail(programName, "--frames needs a whole number of at least 1, not '" +
                                             value + "'");
            }
            out.frames = n;
        } else if (name == "seed") {
            std::uint64_t n = 0;
            if (!ParseNumber(value, n)) {
                return Fail(programName, "--seed needs a whole number, not '" + value + "'");
            }
            out.seed = n;
        } else if (name == "data-dir") {
            out.dataDir = value;
        } else if (name == "config") {
            out.configFile = value;
        } else if (name == "assets") {
            out.assetDir = value;
        } else if (name == "screenshot") {
            out.screenshotFile = value;
        } else if (name == "window-size") {
            auto x = value.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(value.substr(0, x), w) ||
                !ParseNumber(value.substr(x + 1), h) || w < 64 || h < 64 || w > 16384 ||
                h > 16384) {
                return Fail(programName,
                            "--window-size needs WIDTHxHEIGHT in pixels (64 to 16384), not '" +
                                value + "'");
            }
            out.windowWidth = w;
            out.windowHeight = h;
        }
    }
    if (out.realtime && !out.headless) {
        return Fail(programName, "--realtime only applies with --headless");
    }
    if (!out.render && !out.headless) {
        return Fail(programName, "--no-render only applies with --headless");
    }
    if (!out.render && !out.screenshotFile.empty()) {
        return Fail(programName, "--screenshot needs frames to be drawn; drop --no-render");
    }
    return {};
}

}  // namespace fw
