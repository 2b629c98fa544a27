// Font fallback: the faces fontconfig ranks for a character that a font's own face lacks.
#pragma once

#include <fontconfig/fontconfig.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace lyth::text {

class TFontFallback {
 public:
  // Config stays owned by the caller and outlives this object.
  explicit TFontFallback(FcConfig* Config);
  ~TFontFallback();
  TFontFallback(const TFontFallback&) = delete;
  TFontFallback& operator=(const TFontFallback&) = delete;

  // Offers Accept, best first, the outline faces whose character set holds Code, in the order
  // fontconfig sorts them for Family in that style and a character of Code's range (256 codes);
  // stops at the first one Accept takes and returns true, false when none is taken. The sorted
  // list is made once per family, style and range.
  bool Find(const std::string& Family, bool Bold, bool Italic, char32_t Code,
            const std::function<bool(const std::string& File, int Index)>& Accept);

  // fontconfig sorts made so far (for tests of the cache).
  unsigned long long Sorts() const { return sorts_; }

 private:
  struct TFontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
  };
  using TFontSetPtr = std::unique_ptr<FcFontSet, TFontSetDeleter>;

  FcFontSet* Sorted(const std::string& Family, bool Bold, bool Italic, char32_t Code);

  FcConfig* config_;
  std::unordered_map<std::string, TFontSetPtr> sorted_;  // family, style, range -> faces
  unsigned long long sorts_ = 0;
};

}  // namespace lyth::text
