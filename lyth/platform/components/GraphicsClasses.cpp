// Published properties of the platform's graphics classes.
#include "lyth/platform/components/Published.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

namespace {

// A bitmap's "Data" in a form: the length of the BMP file image (4 bytes, little-endian), then
// the image. Loading replaces the picture in place and raises the bitmap's OnChange.
void LoadBitmapData(TBitmap& Bitmap, std::span<const Byte> Data) {
  if (Data.size() < 4) throw EPropertyError("bitmap data is shorter than its 4-byte length");
  const std::size_t length = std::size_t(Data[0]) | std::size_t(Data[1]) << 8 |
                             std::size_t(Data[2]) << 16 | std::size_t(Data[3]) << 24;
  if (length != Data.size() - 4)
    throw EPropertyError("bitmap data holds " + std::to_string(Data.size() - 4) +
                         " bytes of picture, its length says " + std::to_string(length));
  Bitmap.LoadFromBytes(Data.data() + 4, length, "bitmap data of the form");
}

// The data of a picture file is decoded once for the whole form: the first bitmap to read it
// decodes it into a picture the reader keeps, which is then charged to nobody, and every bitmap
// reads that picture's pixels until it writes to them. Each bitmap takes its share of the budget,
// and a broken picture raises, as when each decoded the data itself.
void ReadBitmapData(TBitmap& Bitmap, const TFormValue& Value, TFormFixups& Fixups) {
  std::unique_ptr<TBitmap>* decoded = Fixups.DecodedPicture(Value);
  if (!decoded) return LoadBitmapData(Bitmap, detail::ReadBinary(Value));
  if (!*decoded) {
    auto picture = std::make_unique<TBitmap>();
    LoadBitmapData(*picture, detail::ReadBinary(Value));
    picture->SetChargedToOwner(true);
    *decoded = std::move(picture);
  }
  Bitmap.AssignShared(**decoded);
}

}  // namespace

void RegisterGraphicsClasses() {
  RegisterEnum<TFontStyle>("TFontStyle", {{"fsBold", fsBold},
                                          {"fsItalic", fsItalic},
                                          {"fsUnderline", fsUnderline},
                                          {"fsStrikeOut", fsStrikeOut}});
  RegisterEnum<TBrushStyle>("TBrushStyle", {{"bsSolid", bsSolid}, {"bsClear", bsClear}});
  RegisterEnum<TPenStyle>("TPenStyle", {{"psSolid", psSolid}, {"psClear", psClear}});

  RegisterClass<TFont, TPersistent>("TFont")
      .Property("Charset", &TFont::Charset, &TFont::SetCharset, CharsetIdents())
      .Property("Color", &TFont::Color, &TFont::SetColor, ColorIdents())
      .Property("Height", &TFont::Height, &TFont::SetHeight)
      .Property("Name", &TFont::Name, &TFont::SetName)
      .Property("Style", &TFont::Style, &TFont::SetStyle);
  RegisterClass<TBrush, TPersistent>("TBrush")
      .Property("Color", &TBrush::Color, &TBrush::SetColor, ColorIdents())
      .Property("Style", &TBrush::Style, &TBrush::SetStyle);
  RegisterClass<TPen, TPersistent>("TPen")
      .Property("Color", &TPen::Color, &TPen::SetColor, ColorIdents())
      .Property("Style", &TPen::Style, &TPen::SetStyle)
      .Property("Width", &TPen::Width, &TPen::SetWidth);
  RegisterClass<TBitmap, TPersistent>("TBitmap").Binary("Data", &ReadBitmapData);
}

}  // namespace lyth
