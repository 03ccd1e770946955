// Conversion between the UTF-8 paths of the core and the UTF-16 ones of the
// system. The UTF-8 side is extended to code unpaired surrogates (as WTF-8
// does), which Windows file names may hold, so that every name converts back
// to exactly itself.
#ifndef TAVREL_WIN_WIDE_TEXT_H
#define TAVREL_WIN_WIDE_TEXT_H

#include <string>
#include <string_view>

namespace tavrel::platform {

std::string narrow(std::wstring_view text);

// False, with wide unspecified, when text is not UTF-8.
bool widen(std::string_view text, std::wstring &wide);

} // namespace tavrel::platform

#endif
