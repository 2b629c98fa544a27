// Text layout: characters to placed glyphs. Latin, Greek, Cyrillic and the common symbols are laid
// out a character at a time with each glyph's own advance; other scripts are shaped with HarfBuzz,
// and mixed left-to-right and right-to-left text is ordered by the Unicode bidirectional algorithm
// (FriBidi).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lyth::text {

// A glyph placed by the layout: its face slot (0 is the font's own face, others are fallback
// faces), its glyph index in that face, and the pen position in pixels from the text's start on
// the baseline (Y grows downwards).
struct TPlacedGlyph {
  int Slot = 0;
  unsigned Glyph = 0;
  long long X = 0;
  int Y = 0;
  std::size_t Character = 0;  // the (first) character it shows, counted from the text's start
};

// What the layout needs to know of the font's faces.
class TGlyphSource {
 public:
  // The face slot to draw Code from: the font's own face if it has the character, otherwise a
  // fallback face (Previous, the slot of the character before, when it has it), otherwise 0.
  virtual int SlotFor(char32_t Code, int Previous) = 0;
  // SlotFor, GlyphIndex and Advance in one: the plain layout's step for a character, with
  // control characters drawn from the font's own face. Returns the advance.
  virtual int Simple(char32_t Code, int Previous, int& Slot, unsigned& Glyph) = 0;
  virtual bool Has(int Slot, char32_t Code) = 0;
  virtual unsigned GlyphIndex(int Slot, char32_t Code) = 0;
  // The advance of a glyph as it is drawn, in pixels.
  virtual int Advance(int Slot, unsigned Glyph) = 0;
  // The font file of a slot and the pixel size, for shaping.
  virtual void FaceFile(int Slot, std::string& File, int& Index) = 0;
  virtual int Ppem() = 0;

 protected:
  ~TGlyphSource() = default;
};

// Whether Code is laid out without shaping (one glyph a character, advances as they are).
bool IsSimpleCharacter(char32_t Code);

class TShaper {
 public:
  TShaper();
  ~TShaper();
  TShaper(const TShaper&) = delete;
  TShaper& operator=(const TShaper&) = delete;

  // Lays Text (UTF-8; ill-formed sequences are U+FFFD) out in visual order from left to right into
  // Out (cleared first) and returns the pen's end: the advance width of the whole text.
  long long Layout(std::string_view Text, TGlyphSource& Source, std::vector<TPlacedGlyph>& Out);

  // Texts shaped by HarfBuzz so far (the others took the simple path).
  unsigned long long ShapedTexts() const { return shapedTexts_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  unsigned long long shapedTexts_ = 0;
};

}  // namespace lyth::text
