/*
 * Walks the text once: CharLength tells whether a whole UTF-8 character starts at the current
 * byte, and Quoted copies it, or escapes a malformed or unprintable byte singly and resumes at the
 * next.
 */
#include "lyth/platform/base/Quoted.h"

namespace lyth {

namespace {

// The length of the well-formed UTF-8 character at Text[At], or 0.
std::size_t CharLength(std::string_view Text, std::size_t At) {
  const auto b = static_cast<unsigned char>(Text[At]);
  // Continuation bytes, C0, C1 and F5 to FF cannot begin a character, so they give 0.
  std::size_t n = b < 0x80                 ? 1
                  : b >= 0xC2 && b <= 0xDF ? 2
                  : b >= 0xE0 && b <= 0xEF ? 3
                  : b >= 0xF0 && b <= 0xF4 ? 4
                                           : 0;
  if (n == 0 || At + n > Text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(Text[At + k]) & 0xC0) != 0x80) return 0;
  // A one-byte character at the end has no successor, so its own byte stands in and the read stays
  // in bounds.
  const auto b1 = static_cast<unsigned char>(Text[At + 1 < Text.size() ? At + 1 : At]);
  if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
      (b == 0xF4 && b1 > 0x8F))
    return 0;  // overlong, a UTF-16 half, or past U+10FFFF
  return n;
}

}  // namespace

std::string Quoted(std::string_view Text, std::size_t MaxBytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "\"";
  std::size_t i = 0;
  while (i < Text.size()) {
    const std::size_t n = CharLength(Text, i);
    // MaxBytes counts bytes of Text, not of the escaped output: with a limit of 80, a three-byte
    // character at 78 would end at 81 and is left out whole.
    if (i + (n ? n : 1) > MaxBytes) break;
    const auto b = static_cast<unsigned char>(Text[i]);
    if (n > 1) {
      out.append(Text, i, n);
    } else if (b == '\t') {
      out += "\\t";
    } else if (b == '\n') {
      out += "\\n";
    } else if (n == 0 || b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += char(b);
    }
    i += n ? n : 1;
  }
  out += '"';
  if (i < Text.size()) out += "...";
  return out;
}

}  // namespace lyth
