/*
 * Decodes, checks and writes UTF-8 by arithmetic on the bytes, with no tables and no state kept
 * between calls. The decoder lets the lead byte narrow the range of the second, so a bad form is
 * refused before its value is complete. The validator runs that decoder and looks at what it
 * consumed; the encoder replaces what is not a scalar value before it picks a length.
 */
#include "lyth/platform/text/Utf8.h"

namespace lyth::utf8 {

namespace {

bool IsContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

}  // namespace

char32_t Next(std::string_view Text, std::size_t& I) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(Text[k]); };
  const unsigned char b0 = byte(I);
  if (b0 < 0x80) {
    ++I;
    return b0;
  }
  // Lead byte: length and the range its second byte must lie in (which excludes overlong forms,
  // surrogates and values past U+10FFFF).
  int length = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t code = 0;
  // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
  // continuation bytes and F5 to FF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    code = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    code = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    code = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++I;
    return kReplacement;
  }
  std::size_t k = I + 1;
  for (int n = 1; n < length; ++n, ++k) {
    if (k >= Text.size()) {
      I = k;
      return kReplacement;
    }
    const unsigned char b = byte(k);
    if (n == 1 ? (b < lo || b > hi) : !IsContinuation(b)) {
      // The offending byte is left unread, as it may begin a character: E2 82 41 gives one U+FFFD,
      // then "A".
      I = k;
      return kReplacement;
    }
    // E2 82 AC goes 0x02, 0x82, 0x20AC.
    code = (code << 6) | (b & 0x3F);
  }
  I = k;
  return code;
}

std::size_t FirstInvalid(std::string_view Text) {
  std::size_t i = 0;
  while (i < Text.size()) {
    if (static_cast<unsigned char>(Text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    // U+FFFD itself is well-formed: only a replacement that did not read its own three bytes
    // marks a fault.
    if (Next(Text, i) == kReplacement && Text.substr(start, i - start) != "\xEF\xBF\xBD")
      return start;
  }
  return std::string_view::npos;
}

void Append(std::string& Out, char32_t Code) {
  // Comes first so that four bytes are enough below.
  if (!IsScalar(Code)) Code = kReplacement;
  if (Code < 0x80) {
    Out += char(Code);
  } else if (Code < 0x800) {
    Out += char(0xC0 | (Code >> 6));
    Out += char(0x80 | (Code & 0x3F));
  } else if (Code < 0x10000) {
    Out += char(0xE0 | (Code >> 12));
    Out += char(0x80 | ((Code >> 6) & 0x3F));
    Out += char(0x80 | (Code & 0x3F));
  } else {
    Out += char(0xF0 | (Code >> 18));
    Out += char(0x80 | ((Code >> 12) & 0x3F));
    Out += char(0x80 | ((Code >> 6) & 0x3F));
    Out += char(0x80 | (Code & 0x3F));
  }
}

}  // namespace lyth::utf8
