/*
 * Turns argv into an AppOptions, or into an outcome that tells the caller to exit with a code and
 * a text. Parsing and the help text both register their options through DescribeOptions, so --help
 * lists what the parser accepts. Registration ties each option to the AppOptions by reference and
 * CLI11 writes into it during the parse, so that object must live as long as the CLI::App. Rules
 * about one value are checked inside the parse; rules that join two options wait until
 * ParseAppOptions has all the values.
 */
#include "framework/app/AppOptions.h"

#include <charconv>

#include "framework/app/CommandLine.h"

namespace fw {

namespace {

// "WxH" in pixels, each side 64 to 16384.
bool ParseWindowSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) {
        return false;
    }
    const char* end = text.data() + text.size();
    // Each number must fill its side of the 'x' exactly: "540x960" passes, while "540x960px"
    // leaves hEnd short of end and fails. w and h may already be overwritten when the result is
    // false.
    const auto [wEnd, wErr] = std::from_chars(text.data(), text.data() + x, w);
    const auto [hEnd, hErr] = std::from_chars(text.data() + x + 1, end, h);
    return x > 0 && wErr == std::errc() && wEnd == text.data() + x && hErr == std::errc() &&
           hEnd == end && w >= 64 && h >= 64 && w <= 16384 && h <= 16384;
}

// The framework's own options. A new one is one more line here.
void AddBuiltinOptions(CLI::App& app, AppOptions& out, bool& version) {
    app.add_flag("--version", version, "show the version and exit");
    app.add_flag("--headless", out.headless,
                 "run without a window (software rendering, silent audio)");
    app.add_flag("--realtime", out.realtime,
                 "with --headless: run at 60 frames per second instead of flat out");
    // The switch turns a default of true off, so it needs a callback; a bound bool would be set to
    // true.
    app.add_flag_callback(
        "--no-render", [&out] { out.render = false; },
        "with --headless: skip drawing frames (fastest; no screenshots)");
    app.add_option("--frames", out.frames, "stop after N frames")
        ->type_name("N")
        ->check(WholeNumber<std::int64_t>(1));
    app.add_option("--seed", out.seed, "seed of the random engine, so a run replays exactly")
        ->type_name("N")
        ->check(WholeNumber<std::uint64_t>());
    app.add_option("--data-dir", out.dataDir, "keep player data, settings and logs in DIR")
        ->type_name("DIR");
    app.add_option("--config", out.configFile, "apply the configuration FILE over the built-in one")
        ->type_name("FILE");
    app.add_option("--assets", out.assetDir, "read the asset tree from DIR")->type_name("DIR");
    app.add_option("--screenshot", out.screenshotFile,
                   "save the last frame (see --frames) as a PNG file")
        ->type_name("FILE");
    // CLI11 runs the check before this callback, so the text is known to parse here and the result
    // of ParseWindowSize can be dropped. The check parses into its own locals and signals success
    // with an empty message.
    app.add_option_function<std::string>(
           "--window-size",
           [&out](const std::string& v) { ParseWindowSize(v, out.windowWidth, out.windowHeight); },
           "window or off-screen size in pixels (default 540x960)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                int w = 0, h = 0;
                return ParseWindowSize(v, w, h)
                           ? ""
                           : "needs WIDTHxHEIGHT in pixels (64 to 16384), not '" + v + "'";
            },
            ""));
    app.add_flag("--fullscreen", out.fullscreen, "open the window full screen");
    app.add_flag("--frame-stats", out.frameStats,
                 "at exit, print the median, 99th percentile and maximum frame interval");
}

void DescribeOptions(CLI::App& app, AppOptions& out, const std::vector<ExtraOptionSpec>& extras,
                     bool& version) {
    StyleHelp(app);
    AddBuiltinOptions(app, out, version);
    for (const ExtraOptionSpec& e : extras) {
        // The callbacks run during the parse, after this loop has ended, so they must capture name
        // by value; a reference to it would dangle.
        const std::string name = e.name;
        if (e.takesValue) {
            app.add_option_function<std::string>(
                   "--" + name, [&out, name](const std::string& v) { out.extra[name] = v; }, e.help)
                ->type_name(e.valueName);
        } else {
            // A flag has no value to keep; the key alone is what AppOptions::Has looks for.
            app.add_flag_callback(
                "--" + name, [&out, name] { out.extra[name] = ""; }, e.help);
        }
    }
    // Every flag refuses "--flag=value".
    for (CLI::Option* option : app.get_options()) {
        // Must come after the last registration, because it reaches only the options already
        // added. Options that take a value still accept the "--seed=5" form.
        option->disable_flag_override();
    }
}

constexpr const char* kDescription = "Fruvia, a casual physics puzzle game.";

}  // namespace

std::string AppOptionsHelp(const std::string& programName,
                           const std::vector<ExtraOptionSpec>& extras) {
    // Registration needs targets to bind to, but nothing is parsed here, so they are never
    // written.
    AppOptions unused;
    bool version = false;
    CLI::App app(kDescription, programName);
    DescribeOptions(app, unused, extras, version);
    return app.help();
}

ParseOutcome ParseAppOptions(int argc, const char* const* argv, AppOptions& out,
                             const std::vector<ExtraOptionSpec>& extras,
                             const std::string& programName) {
    bool version = false;
    CLI::App app(kDescription, programName);
    DescribeOptions(app, out, extras, version);
    ParseOutcome parsed = ParseCommandLine(app, argc, argv);
    // Covers --help (exit code 0) as well as bad input (exit code 2).
    if (!parsed.run) {
        return parsed;
    }
    // Answered before the rules below, so "--version --realtime" prints the version and not an
    // error.
    if (version) {
        return {false, 0, programName + " " + FRUVIA_VERSION};
    }
    if (out.realtime && !out.headless) {
        return CommandLineError(programName, "--realtime only applies with --headless");
    }
    if (!out.render && !out.headless) {
        return CommandLineError(programName, "--no-render only applies with --headless");
    }
    // The check above has already tied --no-render to --headless, so only the clash with the
    // screenshot is left to refuse.
    if (!out.render && !out.screenshotFile.empty()) {
        return CommandLineError(programName,
                                "--screenshot needs frames to be drawn; drop --no-render");
    }
    return {};
}

}  // namespace fw
