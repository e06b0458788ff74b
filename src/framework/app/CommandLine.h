#pragma once

// How every Fruvia program (game, server, tools) answers its command line, on top of CLI11:
// --help prints the help on stdout and exits 0; a bad option or value prints one line naming it
// plus a pointer to --help and exits 2. Header-only, so build tools that do not link the
// framework can share it.

#include <CLI/CLI.hpp>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "framework/app/AppOptions.h"  // ParseOutcome

namespace fw {

inline ParseOutcome CommandLineError(const std::string& programName, const std::string& what) {
    return {false, 2, programName + ": " + what + "\nTry '" + programName + " --help'."};
}

// A CLI11 value check: a whole decimal number in [min, max]; CLI11 puts the option's name in
// front of the message.
template <typename T>
CLI::Validator WholeNumber(T min = std::numeric_limits<T>::min(),
                           T max = std::numeric_limits<T>::max()) {
    std::string range;
    if (max != std::numeric_limits<T>::max()) {
        range = " from " + std::to_string(min) + " to " + std::to_string(max);
    } else if (min != std::numeric_limits<T>::min() && min != T{}) {
        range = " of at least " + std::to_string(min);
    }
    return CLI::Validator(
        [min, max, range](std::string& text) -> std::string {
            T n{};
            const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
            if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || n < min ||
                n > max) {
                return "needs a whole number" + range + ", not '" + text + "'";
            }
            return {};
        },
        "");
}

// CLI11 closes its help with blank lines; the programs print one line feed of their own.
inline std::string TrimmedHelp(std::string help) {
    while (!help.empty() && help.back() == '\n') {
        help.pop_back();
    }
    return help;
}

// Parses argv into app. Arguments CLI11 could not place (unknown options, stray words) are
// errors unless allowExtras, in which case they stay in app.remaining() for the caller.
inline ParseOutcome ParseCommandLine(CLI::App& app, int argc, const char* const* argv,
                                     bool allowExtras = false) {
    app.allow_extras();
    const std::string name = app.get_name();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {false, 0, TrimmedHelp(app.help())};
    } catch (const CLI::CallForAllHelp&) {
        return {false, 0, TrimmedHelp(app.help("", CLI::AppFormatMode::All))};
    } catch (const CLI::ArgumentMismatch& e) {
        // CLI11 names the option first: "--frames: 1 required N missing", "--headless was
        // given a disallowed flag override".
        const std::string what = e.what();
        std::string option = what.substr(0, what.find_first_of(": "));
        if (option.rfind('-', 0) != 0) {
            option = "--" + option;  // flags are named without their dashes
        }
        if (what.find("flag override") != std::string::npos) {
            return CommandLineError(name, "option '" + option + "' takes no value");
        }
        return CommandLineError(name, "option '" + option + "' needs a value");
    } catch (const CLI::ParseError& e) {
        return CommandLineError(name, e.what());
    }
    if (!allowExtras) {
        if (const auto extras = app.remaining(true); !extras.empty()) {
            const std::string& first = extras.front();
            const std::string option = first.substr(0, first.find('='));
            return CommandLineError(name, first.rfind("-", 0) == 0
                                              ? "unknown option '" + option + "'"
                                              : "unexpected argument '" + first + "'");
        }
    }
    return {};
}

// The look shared by every program's --help.
inline void StyleHelp(CLI::App& app, std::size_t column = 26) {
    app.get_formatter()->column_width(column);
    app.get_formatter()->label("OPTIONS", "options");
    app.set_help_flag("-h,--help", "show this help and exit");
}

}  // namespace fw
