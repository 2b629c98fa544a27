// Text attributes: character sets and the font.
#pragma once

#include <string>

#include "platform/base/FontStyles.h"
#include "platform/base/Persistent.h"
#include "platform/base/Types.h"

namespace lyth {

using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;
constexpr TFontCharset SYMBOL_CHARSET = 2;

// Text attributes. Height < 0 is the character (em) height in pixels, Height > 0 the cell height
// (ascent + descent); doubling Height, sign included, doubles the text.
class TFont : public TPersistent {
 public:
  TFont();
  ~TFont() override;

  void Assign(const TPersistent* Source) override;

  TColor Color() const { return color_; }
  void SetColor(TColor Value);
  int Height() const { return height_; }
  void SetHeight(int Value);
  // Point size at 96 pixels an inch: -Height * 72 / 96.
  int Size() const;
  void SetSize(int Value);
  const std::string& Name() const { return name_; }
  void SetName(const std::string& Value);
  TFontStyles Style() const { return style_; }
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const { return charset_; }
  void SetCharset(TFontCharset Value);

  TNotifyEvent OnChange;

 private:
  void Changed();

  TColor color_ = clWindowText;
  int height_ = -11;
  std::string name_ = "MS Sans Serif";
  TFontStyles style_;
  TFontCharset charset_ = DEFAULT_CHARSET;
};

}  // namespace lyth
