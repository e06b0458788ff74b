/*
 * Asks fontconfig for the files of installed faces carrying one family name and returns the first
 * that exists on disk as a regular file. The library is started and shut down within the one call,
 * and a failed search is reported after everything has been released.
 */
#include "FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace assetgen {

std::filesystem::path FontLocator::Find(const std::string& family, const std::string& package) {
    if (!FcInit()) {
        throw std::runtime_error("fontconfig cannot start");
    }
    std::filesystem::path found;
    // Listing (rather than matching) only returns faces that really carry the family name;
    // FcFontMatch would answer with some other face when the wanted one is missing.
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    if (fonts) {
        for (int i = 0; i < fonts->nfont && found.empty(); ++i) {
            FcChar8* file = nullptr;
            // The string still belongs to the pattern inside fonts, so it is copied into a path
            // before the set is destroyed.
            if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) == FcResultMatch && file) {
                std::error_code ec;
                std::filesystem::path p(reinterpret_cast<const char*>(file));
                if (std::filesystem::is_regular_file(p, ec)) {
                    found = p;
                }
            }
        }
        FcFontSetDestroy(fonts);
    }
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    FcFini();
    // Thrown here rather than in the loop so that the fontconfig objects are already freed.
    if (found.empty()) {
        throw std::runtime_error("the font family '" + family +
                                 "' is not installed. Install the Debian package " + package +
                                 " (scripts/setup does) and build again.");
    }
    return found;
}

}  // namespace assetgen
