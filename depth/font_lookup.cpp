/*
 * Turns a font value into a file path. An existing regular file is returned before fontconfig is
 * started; any other value is parsed as a pattern, filled in by fontconfig's substitutions and
 * matched. The match is accepted only if it shares a family with the pattern as first parsed.
 */
#include "depth/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>

#include "image/image_error.h"

namespace molvex::depth {

namespace {

struct PatternFree {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

bool SameFamily(const FcChar8* a, const FcChar8* b) {
    return FcStrCmpIgnoreCase(a, b) == 0;
}

// True when the match has one of the families asked for, or none was asked for.
bool HasAskedFamily(FcPattern* asked, FcPattern* match) {
    FcChar8* wanted = nullptr;
    // A value with no family, such as ":bold", accepts whichever font is matched.
    if (FcPatternGetString(asked, FC_FAMILY, 0, &wanted) != FcResultMatch) return true;
    for (int i = 0; FcPatternGetString(asked, FC_FAMILY, i, &wanted) == FcResultMatch; ++i) {
        FcChar8* family = nullptr;
        for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &family) == FcResultMatch; ++j) {
            if (SameFamily(wanted, family)) return true;
        }
    }
    return false;
}

[[noreturn]] void FailFont(const std::string& font) {
    throw image::ImageError("font '" + font + "' is not installed");
}

}  // namespace

std::string FindFontFile(const std::string& font) {
    std::error_code error;
    if (std::filesystem::is_regular_file(font, error)) return font;
    if (!FcInit()) throw image::ImageError("fontconfig cannot start");
    const Pattern asked(FcNameParse(reinterpret_cast<const FcChar8*>(font.c_str())));
    if (!asked) FailFont(font);
    // Substitution adds fallback families to the pattern it is given. Working on a copy keeps
    // asked to the caller's own families; otherwise a fallback would pass HasAskedFamily as if it
    // had been asked for.
    const Pattern query(FcPatternDuplicate(asked.get()));
    FcConfigSubstitute(nullptr, query.get(), FcMatchPattern);
    FcDefaultSubstitute(query.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, query.get(), &result));
    FcChar8* file = nullptr;
    if (!match || !HasAskedFamily(asked.get(), match.get()) ||
        FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch) {
        FailFont(font);
    }
    // The characters belong to match, so they are copied into the returned string before match is
    // destroyed.
    return reinterpret_cast<const char*>(file);
}

}  // namespace molvex::depth
