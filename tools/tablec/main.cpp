// fruvia-tablec: turns the text form of a data table into the binary form the game loads, and
// prints a binary table back as text. It reads rows through the game's own row types, so a table
// that compiles here is one the game can read.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/app/CommandLine.h"
#include "game/config/GMDataRowTypes.h"

namespace {

// Serves both as the footer of the help text and as the reminder after a wrong call.
constexpr const char* kUsage =
    "usage: fruvia-tablec [--table NAME] INPUT.txt OUTPUT.bytes\n"
    "       fruvia-tablec --dump [--table NAME] INPUT.bytes [OUTPUT.txt]\n"
    "       fruvia-tablec --list\n";

// Filled in by the command line parser through references, then only read. When both flags are
// given, list wins because Run tests it first.
struct Options {
    bool dump = false;
    bool list = false;
    std::string table;
    std::vector<std::string> files;
};

// Reads in binary mode, so line endings and table bytes arrive unchanged.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("can not open '" + path.string() + "'");
    }
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes through a temporary file and a rename, so a failed run never leaves a half-written
// output that a build would take as up to date.
void WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    // A bare name such as items.bytes has no parent directory to create.
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path());
    }
    std::filesystem::path temp = path;
    // Appends to the whole name, so out/items.bytes becomes out/items.bytes.tmp. Staying in the
    // same directory keeps the rename within one file system.
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("can not write '" + temp.string() + "'");
        }
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) {
            throw std::runtime_error("can not write '" + temp.string() + "'");
        }
    }
    // The block above has closed the stream by now, so its buffer is written out before the file
    // takes its final name.
    std::filesystem::rename(temp, path);
}

// Without --table the name is the input's file name less its last extension: data/Items.txt looks
// up Items, but Items.v2.txt looks up Items.v2.
const tavrik::GMDataRowType& RowTypeFor(const Options& options, const std::filesystem::path& in) {
    const std::string name = options.table.empty() ? in.stem().string() : options.table;
    const tavrik::GMDataRowType* type = tavrik::GMDataRowTypes::FindByTableName(name);
    if (type == nullptr) {
        throw std::invalid_argument("no row type for table '" + name +
                                    "' (see --list; use --table to name it)");
    }
    return *type;
}

// Handles one mode per run and returns the exit code; failures leave as exceptions for main to
// report. Wrong arguments use std::invalid_argument, which also makes main print the usage.
int Run(const Options& options) {
    if (options.list) {
        for (const tavrik::GMDataRowType& type : tavrik::GMDataRowTypes::All()) {
            std::cout << type.TableName << '\t' << type.RowTypeName << '\n';
        }
        return 0;
    }
    if (options.dump) {
        if (options.files.empty() || options.files.size() > 2) {
            throw std::invalid_argument("--dump takes an input and an optional output");
        }
        const std::filesystem::path in = options.files[0];
        const std::string bytes = ReadFile(in);
        // The span only views bytes, which therefore has to live until Dump returns. The text is
        // complete before any output starts, so a dump that throws prints nothing and leaves an
        // existing output file alone.
        const std::string text =
            RowTypeFor(options, in)
                .Dump(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
                      in.string());
        if (options.files.size() == 2) {
            WriteFile(options.files[1], text.data(), text.size());
        } else {
            std::cout << text;
        }
        return 0;
    }
    if (options.files.size() != 2) {
        throw std::invalid_argument("compiling takes an input and an output");
    }
    const std::filesystem::path in = options.files[0];
    // The row type is looked up before the input is read, so an unknown table name is reported
    // first. The result is held in memory, and a compile error leaves the previous output
    // untouched.
    const std::vector<std::uint8_t> bytes =
        RowTypeFor(options, in).Compile(ReadFile(in), in.string());
    WriteFile(options.files[1], bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app(
        "Turns the text form of a data table into the binary form the game loads, and "
        "prints a binary table back as text. The table name (which row type reads the "
        "file) defaults to the input's file name without its extension.",
        "fruvia-tablec");
    fw::StyleHelp(app);
    app.footer(kUsage);
    app.add_flag("--dump", options.dump, "print a binary table (INPUT.bytes) as text");
    app.add_flag("--list", options.list, "list the table names and their row types");
    app.add_option("--table", options.table, "the table name, when the file is named otherwise")
        ->type_name("NAME");
    // Accepts any number of files here, since the right count depends on the mode; Run checks it.
    app.add_option("files", options.files, "input, then output")->type_name("FILE");
    const fw::ParseOutcome parsed = fw::ParseCommandLine(app, argc, argv);
    // Parsing can end the run without an error, as a help request does; that text goes to stdout
    // with code 0, while errors go to stderr.
    if (!parsed.run) {
        (parsed.exitCode == 0 ? std::cout : std::cerr) << parsed.message << '\n';
        return parsed.exitCode;
    }
    try {
        return Run(options);
    } catch (const std::exception& e) {
        std::cerr << "fruvia-tablec: " << e.what() << '\n';
        // Only a wrong argument is helped by the usage; an unreadable file, a std::runtime_error,
        // gets just its message.
        if (dynamic_cast<const std::invalid_argument*>(&e) != nullptr) {
            std::cerr << kUsage;
        }
        return 1;
    }
}
