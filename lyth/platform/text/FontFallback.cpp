/*
 * Finds faces for a character by having fontconfig rank the fonts once and walking that list until
 * the caller takes one. Lists are cached by family, style and block of 256 codes, so the
 * characters of a block share one sort. A list is ranked for whichever character came first, so
 * Find checks a face's own character set before offering it.
 */
#include "lyth/platform/text/FontFallback.h"

namespace lyth::text {

namespace {

constexpr std::size_t kMaxSortedLists = 256;

struct TPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct TCharSetDeleter {
  void operator()(FcCharSet* c) const { FcCharSetDestroy(c); }
};

}  // namespace

TFontFallback::TFontFallback(FcConfig* Config) : config_(Config) {}
TFontFallback::~TFontFallback() = default;

FcFontSet* TFontFallback::Sorted(const std::string& Family, bool Bold, bool Italic, char32_t Code) {
  std::string key = Family;
  key += '\0';
  // Bold italic U+4E2D gives style digit 3 and range 78 (0x4E). The style is a single digit, so it
  // can't run into the range.
  key += char('0' + (Bold ? 1 : 0) + (Italic ? 2 : 0));
  key += std::to_string(Code >> 8);
  if (auto it = sorted_.find(key); it != sorted_.end()) return it->second.get();

  std::unique_ptr<FcPattern, TPatternDeleter> pattern(FcPatternCreate());
  std::unique_ptr<FcCharSet, TCharSetDeleter> chars(FcCharSetCreate());
  if (!pattern || !chars) return nullptr;
  // The wanted character ranks the faces that have it first; family and style rank the rest.
  FcCharSetAddChar(chars.get(), FcChar32(Code));
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern.get(), FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddCharSet(pattern.get(), FC_CHARSET, chars.get());
  FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  TFontSetPtr set(FcFontSort(config_, pattern.get(), FcFalse, nullptr, &result));
  ++sorts_;
  // Clearing destroys every cached list, so a pointer returned earlier is dead after this; Find
  // uses its own only until it returns. A failed sort is stored as null and not tried again until
  // the next clearing.
  if (sorted_.size() >= kMaxSortedLists) sorted_.clear();
  return sorted_.emplace(std::move(key), std::move(set)).first->second.get();
}

bool TFontFallback::Find(const std::string& Family, bool Bold, bool Italic, char32_t Code,
                         const std::function<bool(const std::string& File, int Index)>& Accept) {
  FcFontSet* set = Sorted(Family, Bold, Italic, Code);
  if (!set) return false;
  for (int i = 0; i < set->nfont; ++i) {
    FcPattern* font = set->fonts[i];
    // A pattern that doesn't state FC_OUTLINE counts as an outline font.
    FcBool outline = FcTrue;
    if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) continue;
    FcCharSet* cs = nullptr;
    if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs ||
        !FcCharSetHasChar(cs, FcChar32(Code)))
      continue;
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (Accept(reinterpret_cast<const char*>(file), index)) return true;
  }
  return false;
}

}  // namespace lyth::text
