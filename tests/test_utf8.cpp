// UTF-8 decoding (one U+FFFD for every ill-formed sequence, never past the end), validation and
// encoding.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lyth/platform/text/Utf8.h"

namespace lyth {
namespace {

// Decodes Text from a heap block of exactly its size, so that a read past it is caught.
std::vector<char32_t> Decode(const std::string& text) {
  std::unique_ptr<char[]> exact(new char[text.size() ? text.size() : 1]);
  std::copy(text.begin(), text.end(), exact.get());
  const std::string_view view(exact.get(), text.size());
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < view.size();) {
    const std::size_t before = i;
    out.push_back(utf8::Next(view, i));
    EXPECT_GT(i, before);
    EXPECT_LE(i, view.size());
  }
  return out;
}

TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedSequenceOnce) {
  const char32_t R = utf8::kReplacement;
  const struct {
    std::string text;
    std::vector<char32_t> codes;
    std::size_t firstInvalid;
  } cases[] = {
      {"", {}, std::string::npos},
      {"Gr\xC3\xB6\xC3\x9F"
       "e",
       {'G', 'r', 0xF6, 0xDF, 'e'},
       std::string::npos},
      {"\xE2\x86\x92\xE6\x97\xA5\xF0\x9F\x98\x80", {0x2192, 0x65E5, 0x1F600}, std::string::npos},
      {"\xEF\xBF\xBD", {R}, std::string::npos},  // U+FFFD itself is fine
      {"\x7F\xC2\x80\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
       {0x7F, 0x80, 0x7FF, 0xFFFF, 0x10FFFF},
       std::string::npos},                    // edges of every length
      {"a\x80z", {'a', R, 'z'}, 1},           // lone continuation
      {"\xC0\xAF", {R, R}, 0},                // overlong: bytes alone
      {"\xE0\x80\xAF", {R, R, R}, 0},         // overlong three bytes
      {"\xED\xA0\x80", {R, R, R}, 0},         // a surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}, 0},  // past U+10FFFF
      {"\xF5\xFF", {R, R}, 0},                // never lead bytes
      {"\xE2\x82", {R}, 0},                   // cut short at the end
      {"\xF0\x9F\x98", {R}, 0},
      {"x\xE2\x82y", {'x', R, 'y'}, 1},          // cut short before ASCII
      {"\xE2\x82\xE2\x82\xAC", {R, 0x20AC}, 0},  // a new lead restarts
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Decode(c.text), c.codes);
    EXPECT_EQ(utf8::FirstInvalid(c.text), c.firstInvalid);
  }
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
  const struct {
    char32_t code;
    const char* bytes;
  } cases[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x20AC, "\xE2\x82\xAC"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    std::string out;
    utf8::Append(out, c.code);
    EXPECT_EQ(out, c.bytes) << std::hex << std::uint32_t(c.code);
  }
  std::string nul;
  utf8::Append(nul, 0);
  EXPECT_EQ(nul, std::string(1, '\0'));
}

}  // namespace
}  // namespace lyth
