// fruvia_assetgen: builds the game's pictures, sounds and font from the editable sources in
// assets/ at build time. The build script (assets/CMakeLists.txt) runs one sub-command per
// output so that Ninja redoes only what changed.
//
//   sprite  --svg FILE --art-root DIR --out FILE --size WxH [--depfile FILE] [--var name=value ...]
//   slices  --manifest FILE --prefix DIR/ --out FILE
//   sound   --recipe FILE --out FILE
//   font    --family NAME --package PKG --out FILE
//   digits  --font FILE --out-dir DIR
//   preview --manifest FILE --root DIR --font FILE --out FILE

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/CommandLine.h"

#include "AtomicFile.h"
#include "ContactSheet.h"
#include "FontLocator.h"
#include "OggWriter.h"
#include "SoundRecipe.h"
#include "SpriteManifest.h"
#include "SvgRasterizer.h"
#include "TextSprite.h"

namespace {

namespace fs = std::filesystem;

// Options of one sub-command by name (without the dashes); --var may repeat.
struct Args {
    std::map<std::string, std::string> values;
    std::vector<std::string> vars;

    // CLI11 has already refused a run without a required option.
    const std::string& Need(const std::string& name) const { return values.at(name); }
};

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open '" + file.string() + "'");
    }
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Sprite(const Args& args) {
    const fs::path svg = args.Need("svg");
    const std::string size = args.Need("size");
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
        throw std::runtime_error("--size '" + size + "' is not WxH");
    }
    assetgen::SvgRasterizer::Vars vars;
    for (const std::string& v : args.vars) {
        size_t eq = v.find('=');
        if (eq == std::string::npos) {
            throw std::runtime_error("--var '" + v + "' is not name=value");
        }
        vars[v.substr(0, eq)] = v.substr(eq + 1);
    }
    std::string text = assetgen::SvgRasterizer::ApplyVars(ReadFile(svg), vars, svg.string());
    std::vector<fs::path> deps;
    text = assetgen::SvgRasterizer::ExpandIncludes(text, args.Need("art-root"), vars, svg.string(),
                                                   deps);
    const fs::path out = args.Need("out");
    try {
        assetgen::SvgRasterizer::Rasterize(text, w, h).SavePng(out);
    } catch (const std::exception& e) {
        throw std::runtime_error(svg.string() + ": " + e.what());
    }
    // Included drawings are inputs too; tell the build about them.
    if (auto it = args.values.find("depfile"); it != args.values.end() && !it->second.empty()) {
        const fs::path depfile = it->second;
        fs::create_directories(depfile.parent_path());
        std::ofstream d(depfile);
        // The drawing itself is listed too: Ninja takes an empty depfile for a missing one and
        // would redraw the picture on every build.
        d << out.string() << ": " << svg.string();
        for (const fs::path& p : deps) {
            d << " " << p.string();
        }
        d << "\n";
        if (!d) {
            throw std::runtime_error("cannot write '" + depfile.string() + "'");
        }
    }
}

void Sound(const Args& args) {
    const fs::path recipe = args.Need("recipe");
    bool loop = false;
    assetgen::SampleBuffer buffer = assetgen::SoundRecipe::RenderFile(recipe, loop);
    assetgen::OggWriter::Write(buffer, args.Need("out"), recipe.stem().string(), loop);
}

void Font(const Args& args) {
    const fs::path found = assetgen::FontLocator::Find(args.Need("family"), args.Need("package"));
    assetgen::AtomicFile::Write(args.Need("out"), [&](const fs::path& temp) {
        fs::copy_file(found, temp, fs::copy_options::overwrite_existing);
    });
}

void Digits(const Args& args) {
    // Chunky cream digits with a warm brown rim, the look of the game's countdowns.
    assetgen::TextSprite text(args.Need("font"), 120);
    const fs::path dir = args.Need("out-dir");
    for (int d = 0; d <= 9; ++d) {
        text.Outlined(std::to_string(d), {255, 250, 226, 255}, {255, 196, 64, 255},
                      {150, 72, 28, 255}, 9, 112, 144)
            .SavePng(dir / ("num_" + std::to_string(d) + ".png"));
    }
}

void Preview(const Args& args) {
    assetgen::SpriteManifest manifest = assetgen::SpriteManifest::Load(args.Need("manifest"));
    assetgen::ContactSheet::Write(manifest, args.Need("root"), args.Need("font"), args.Need("out"));
}

void Slices(const Args& args) {
    assetgen::SpriteManifest::Load(args.Need("manifest"))
        .WriteSlices(args.Need("prefix"), args.Need("out"));
}

struct Command {
    const char* name;
    const char* help;
    std::vector<std::pair<const char*, const char*>> required;  // option and value, e.g. "FILE"
    void (*run)(const Args&);
};

const Command kCommands[] = {
    {"sprite",
     "draw an SVG into a PNG",
     {{"svg", "FILE"}, {"art-root", "DIR"}, {"out", "FILE"}, {"size", "WxH"}},
     Sprite},
    {"slices",
     "write the nine-slice borders of the manifest",
     {{"manifest", "FILE"}, {"prefix", "DIR/"}, {"out", "FILE"}},
     Slices},
    {"sound",
     "synthesise a sound recipe into Ogg Vorbis",
     {{"recipe", "FILE"}, {"out", "FILE"}},
     Sound},
    {"font",
     "copy the system font of a family",
     {{"family", "NAME"}, {"package", "PKG"}, {"out", "FILE"}},
     Font},
    {"digits", "draw the countdown digits 0 to 9", {{"font", "FILE"}, {"out-dir", "DIR"}}, Digits},
    {"preview",
     "draw the contact sheet of the art",
     {{"manifest", "FILE"}, {"root", "DIR"}, {"font", "FILE"}, {"out", "FILE"}},
     Preview},
};

}  // namespace

int main(int argc, char** argv) {
    CLI::App app("Builds the game's pictures, sounds and font from the sources in assets/.",
                 "assetgen");
    fw::StyleHelp(app);
    app.require_subcommand(1);
    Args args;
    const Command* chosen = nullptr;
    for (const Command& c : kCommands) {
        CLI::App* sub = app.add_subcommand(c.name, c.help);
        fw::StyleHelp(*sub);
        for (const auto& [option, value] : c.required) {
            sub->add_option(std::string("--") + option, args.values[option])
                ->type_name(value)
                ->required();
        }
        if (c.run == Sprite) {
            sub->add_option("--depfile", args.values["depfile"],
                            "write the drawings it read to FILE for the build")
                ->type_name("FILE");
            sub->add_option("--var", args.vars, "name=value filled into the drawing (repeats)")
                ->type_name("NAME=VALUE");
        }
        sub->callback([&chosen, &c] { chosen = &c; });
    }
    const fw::ParseOutcome parsed = fw::ParseCommandLine(app, argc, argv);
    if (!parsed.run) {
        std::fprintf(parsed.exitCode == 0 ? stdout : stderr, "%s\n", parsed.message.c_str());
        return parsed.exitCode;
    }
    int rc = 0;
    if (SDL_Init(0) != 0) {
        std::fprintf(stderr, "assetgen: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    try {
        chosen->run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen %s: error: %s\n", chosen->name, e.what());
        rc = 1;
    }
    if (TTF_WasInit()) {
        TTF_Quit();
    }
    IMG_Quit();
    SDL_Quit();
    return rc;
}
