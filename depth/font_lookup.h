#pragma once
// Which font file a --font value names, through fontconfig.

#include <string>

namespace molvex::depth {

// The bold sans that letters are drawn in when no font is asked for.
inline constexpr char kDefaultFont[] = "DejaVu Sans:bold";

// A value naming an existing file is that file; any other is a fontconfig name such
// as "DejaVu Serif" or "Liberation Sans:bold", matched among the installed fonts.
// fontconfig always offers some font, so a match whose family is not the one asked
// for counts as none: throws ImageError "font 'NAME' is not installed".
std::string FindFontFile(const std::string& font);

}  // namespace molvex::depth
