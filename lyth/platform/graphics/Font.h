/// @file
/// Text attributes: character sets and the font.
#pragma once

#include <string>

#include "lyth/platform/base/FontStyles.h"
#include "lyth/platform/base/Persistent.h"
#include "lyth/platform/base/Types.h"

namespace lyth {

/// The character set a font asks for. Text is always UTF-8; the set is stored and read back.
using TFontCharset = Byte;
constexpr TFontCharset ANSI_CHARSET = 0;     ///< the Western set
constexpr TFontCharset DEFAULT_CHARSET = 1;  ///< the default, that of a new font
constexpr TFontCharset SYMBOL_CHARSET = 2;   ///< symbol faces

/// Text attributes. Height < 0 is the character (em) height in pixels, Height > 0 the cell height
/// (ascent + descent); doubling Height, sign included, doubles the text.
class TFont : public TPersistent {
 public:
  /// A font of "MS Sans Serif" at Height -11 in clWindowText, regular.
  TFont();
  ~TFont() override;

  /// Copies colour, height, name, style and character set of another font, raising OnChange when
  /// anything differed; anything else (or nullptr) raises EPlatformError.
  void Assign(const TPersistent* Source) override;

  /// The text colour.
  TColor Color() const { return color_; }
  /// Sets the text colour; raises OnChange when it changes.
  void SetColor(TColor Value);
  /// The height in pixels (see the class).
  int Height() const { return height_; }
  /// Sets the height in pixels; raises OnChange when it changes.
  void SetHeight(int Value);
  /// Point size at 96 pixels an inch: -Height * 72 / 96.
  int Size() const;
  /// Sets the point size: Height becomes -(Value * 96 + 36) / 72, held to the int range.
  void SetSize(int Value);
  /// The family name, matched by fontconfig with the pack's substitution rules.
  const std::string& Name() const { return name_; }
  /// Sets the family name; raises OnChange when it changes.
  void SetName(const std::string& Value);
  /// Bold, italic, underlined, struck out.
  TFontStyles Style() const { return style_; }
  /// Sets the styles; raises OnChange when they change.
  void SetStyle(TFontStyles Value);
  /// The character set (see TFontCharset).
  TFontCharset Charset() const { return charset_; }
  /// Sets the character set; raises OnChange when it changes.
  void SetCharset(TFontCharset Value);

  /// Raised after each change, with the font as sender.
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
