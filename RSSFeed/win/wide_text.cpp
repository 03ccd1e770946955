/*
 * Converts between UTF-16 and UTF-8 one code point at a time: narrow joins valid surrogate pairs
 * and writes a lone surrogate as a three-byte sequence, and widen takes those back while refusing
 * stray continuation bytes, overlong forms, cut-off sequences and points past 0x10FFFF.
 */
#include "wide_text.h"

#include <cstdint>

namespace tavrel::platform {
namespace {

bool is_high_surrogate(std::uint32_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool is_low_surrogate(std::uint32_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

void append_utf8(std::string &text, std::uint32_t point) {
  if (point < 0x80) {
    text += static_cast<char>(point);
    return;
  }
  // U+00E9 needs one continuation byte: the lead is 0xC0 | (0xE9 >> 6) = 0xC3, the tail 0x80 |
  // 0x29 = 0xA9.
  int continuation = point < 0x800 ? 1 : point < 0x10000 ? 2 : 3;
  static const unsigned char lead[] = {0, 0xC0, 0xE0, 0xF0};
  text += static_cast<char>(lead[continuation] | (point >> 6 * continuation));
  while (continuation-- > 0)
    text += static_cast<char>(0x80 | ((point >> 6 * continuation) & 0x3F));
}

} // namespace

std::string narrow(std::wstring_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t point = static_cast<std::uint16_t>(text[i]);
    if (is_high_surrogate(point) && i + 1 < text.size() &&
        is_low_surrogate(static_cast<std::uint16_t>(text[i + 1]))) {
      std::uint32_t low = static_cast<std::uint16_t>(text[++i]);
      // For 0xD83D then 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(result, point);
  }
  return result;
}

bool widen(std::string_view text, std::wstring &wide) {
  wide.clear();
  wide.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t at) {
      return static_cast<unsigned char>(text[at]);
    };
    std::uint32_t point = byte(i);
    int continuation = point < 0x80   ? 0
                       : point < 0xC2 ? -1 // a stray continuation or overlong
                       : point < 0xE0 ? 1
                       : point < 0xF0 ? 2
                       : point < 0xF5 ? 3
                                      : -1;
    // Also refuses a lead whose continuation bytes would run past the end.
    if (continuation < 0 || i + continuation >= text.size())
      return false;
    if (continuation > 0)
      point &= 0x3F >> continuation;
    for (int k = 1; k <= continuation; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80)
        return false;
      point = point << 6 | (byte(i + k) & 0x3F);
    }
    static const std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    // A longer form than the point needs, such as E0 80 80 for zero, is refused here.
    if (point < smallest[continuation] || point > 0x10FFFF)
      return false;
    i += 1 + continuation;
    if (point < 0x10000) {
      wide += static_cast<wchar_t>(point);
    } else {
      point -= 0x10000;
      wide += static_cast<wchar_t>(0xD800 + (point >> 10));
      wide += static_cast<wchar_t>(0xDC00 + (point & 0x3FF));
    }
  }
  return true;
}

} // namespace tavrel::platform
