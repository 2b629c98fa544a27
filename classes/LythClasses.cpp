/*
 * Holds pairs of colour and alpha bitmaps and captions with a blurred shadow, and registers both
 * for access by property name. Changes travel upward through OnChange: a shadow or font reports to
 * its caption, which redraws its text and shadow as two grey maps and then tells its own listener.
 * Drawing lays out no text; it blends flat colour through the maps left by the last rebuild, and
 * the caption's size comes from them too.
 */
#include "classes/LythClasses.h"

#include <algorithm>
#include <cstdlib>

#include "platform/components/Published.h"
#include "raster/LythFilters.h"

namespace lyth {

// --- TLythMap -------------------------------------------------------------------------------

TLythMap::TLythMap(TComponent* /*AOwner*/)
    : rgbMap_(std::make_unique<TBitmap>()), alphaMap_(std::make_unique<TBitmap>()) {
  rgbMap_->SetPixelFormat(pf24bit);
  alphaMap_->SetPixelFormat(pf24bit);
  // Hooked up after the pixel formats are set, so construction itself reports no change.
  rgbMap_->OnChange = [this](TObject* Sender) { Changed(Sender); };
  alphaMap_->OnChange = [this](TObject* Sender) { Changed(Sender); };
}

TLythMap::~TLythMap() {
  rgbMap_.reset();
  alphaMap_.reset();
}

void TLythMap::Assign(const TPersistent* Source) {
  if (const auto* map = dynamic_cast<const TLythMap*>(Source)) {
    SetMap(0, map->RGBMap());
    SetMap(1, map->AlphaMap());
    return;
  }
  TPersistent::Assign(Source);
}

// Index 0 is the colour bitmap and 1 the alpha bitmap; another index or a null Value leaves the
// map untouched and reports nothing.
void TLythMap::SetMap(int Index, const TBitmap* Value) {
  if (!Value) return;
  TBitmap* target = Index == 0 ? rgbMap_.get() : Index == 1 ? alphaMap_.get() : nullptr;
  if (!target) return;
  target->Assign(Value);
  // Assign may bring the source's pixel format along, so 24 bits are set again after it.
  target->SetPixelFormat(pf24bit);
  Changed(this);
}

Word TLythMap::GetWidth() const {
  if (!rgbMap_ || !alphaMap_) return 0;
  // Only the area covered by both bitmaps counts: colour 32 wide with alpha 28 wide gives 28, so
  // Draw stays within both.
  return Word(std::min(rgbMap_->Width(), alphaMap_->Width()));
}

Word TLythMap::GetHeight() const {
  if (!rgbMap_ || !alphaMap_) return 0;
  return Word(std::min(rgbMap_->Height(), alphaMap_->Height()));
}

void TLythMap::Changed(TObject* /*Sender*/) {
  // The listener gets this map as Sender, whichever of its two bitmaps changed.
  if (OnChange) OnChange(this);
}

void TLythMap::Draw(TCanvas* Canvas, int X, int Y) const {
  BlendMaps(rgbMap_.get(), 0, 0, GetWidth(), GetHeight(), alphaMap_.get(), 0, 0, Canvas, X, Y);
}

// --- TLythShadow ----------------------------------------------------------------------------

void TLythShadow::Assign(const TPersistent* Source) {
  const auto* shadow = dynamic_cast<const TLythShadow*>(Source);
  if (!shadow) return TPersistent::Assign(Source);
  // All five fields are compared first and then copied with a single Changed, because each report
  // makes an owning caption rebuild its maps. Going through the setters could cause up to five
  // rebuilds.
  if (blur_ == shadow->blur_ && color_ == shadow->color_ && offsetX_ == shadow->offsetX_ &&
      offsetY_ == shadow->offsetY_ && opacity_ == shadow->opacity_)
    return;
  blur_ = shadow->blur_;
  color_ = shadow->color_;
  offsetX_ = shadow->offsetX_;
  offsetY_ = shadow->offsetY_;
  opacity_ = shadow->opacity_;
  Changed();
}

void TLythShadow::SetBlur(Word Value) {
  if (Value == blur_) return;
  blur_ = Value;
  Changed();
}

void TLythShadow::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Changed();
}

void TLythShadow::SetOffsetX(int Value) {
  if (Value == offsetX_) return;
  offsetX_ = Value;
  Changed();
}

void TLythShadow::SetOffsetY(int Value) {
  if (Value == offsetY_) return;
  offsetY_ = Value;
  Changed();
}

void TLythShadow::SetOpacity(TOpacity Value) {
  if (Value == opacity_) return;
  opacity_ = Value;
  Changed();
}

void TLythShadow::Changed() {
  if (OnChange) OnChange(this);
}

// --- TLythCustomCaption ---------------------------------------------------------------------

TLythCustomCaption::TLythCustomCaption() {
  shadow_ = std::make_unique<TLythShadow>();
  shadow_->OnChange = [this](TObject* Sender) { Changed(Sender); };
  font_ = std::make_unique<TFont>();
  font_->OnChange = [this](TObject* Sender) { Changed(Sender); };
  shadowMap_ = std::make_unique<TBitmap>();
  shadowMap_->SetPixelFormat(pf24bit);
  textMap_ = std::make_unique<TBitmap>();
  textMap_->SetPixelFormat(pf24bit);
}

TLythCustomCaption::~TLythCustomCaption() {
  shadow_.reset();
  font_.reset();
  shadowMap_.reset();
  textMap_.reset();
}

void TLythCustomCaption::SetAntiAlias(bool Value) {
  if (Value == antiAlias_) return;
  antiAlias_ = Value;
  Changed(this);
}

// There is no test for an equal font here, unlike the other setters, so every call rebuilds the
// maps.
void TLythCustomCaption::SetFont(const TFont* Value) {
  font_->Assign(Value);
  Changed(this);
}

void TLythCustomCaption::SetOpacity(TOpacity Value) {
  if (Value == opacity_) return;
  opacity_ = Value;
  Changed(this);
}

void TLythCustomCaption::SetShadow(const TLythShadow* Value) {
  // No Changed call is needed: the shadow's own OnChange leads to it, and an equal shadow causes
  // no rebuild.
  if (Value && Value != shadow_.get()) shadow_->Assign(Value);
}

void TLythCustomCaption::SetText(const std::string& Value) {
  if (Value == text_) return;
  text_ = Value;
  Changed(this);
}

void TLythCustomCaption::Changed(TObject* /*Sender*/) {
  // The maps come first, so that a listener asking for the width or height gets the new size.
  UpdateMaps();
  if (OnChange) OnChange(this);
}

namespace {

// Writes the text in the grey of Opacity at (X, Y) on a bitmap filled black.
void WriteGrey(TBitmap& Map, const std::string& Text, TOpacity Opacity, int X, int Y) {
  // Black means fully transparent in these maps, and the clear brush keeps TextOut from painting a
  // box behind the glyphs.
  FillBitmap(&Map, clBlack);
  TCanvas* c = Map.Canvas();
  c->Brush()->SetStyle(bsClear);
  // Changes the font of the map's canvas, not font_, which keeps the caption's colour for Draw.
  c->Font()->SetColor(OpacityToGray(Opacity));
  c->TextOut(X, Y, Text);
}

}  // namespace

// Does nothing until both maps exist, since the constructor hooks up the shadow and font before
// creating them.
void TLythCustomCaption::UpdateMaps() {
  if (!textMap_ || !shadowMap_) return;
  const int B = shadow_->Blur();
  const bool italic = font_->Style().Contains(fsItalic);
  if (antiAlias_) {
    TBitmap T;
    T.SetPixelFormat(pf24bit);
    TCanvas* c = T.Canvas();
    c->Font()->Assign(font_.get());
    // Anti-aliasing comes from drawing at double size and halving: a height of -35 is drawn at
    // -70.
    c->Font()->SetHeight(font_->Height() * 2);
    const int TW2 = c->TextWidth(text_);
    const int TH2 = c->TextHeight(text_);
    T.SetSize(TW2, TH2);
    // Slanted glyphs reach past the measured width, so half the height is added: 200 x 60 becomes
    // 230 x 60.
    if (italic) T.SetWidth(T.Width() + T.Height() / 2);
    WriteGrey(T, text_, opacity_, 0, 0);
    HalveBitmap(&T, textMap_.get());

    // The margin is 2 * B on each side at double size, which halving turns into B. With B = 3, a
    // 200 x 60 text gives 212 x 72.
    T.SetSize(c->TextWidth(text_) + 4 * B, c->TextHeight(text_) + 4 * B);
    // The margins are taken off before the slant is worked out, so it matches the text map's: (72
    // - 12) / 2 = 30.
    if (italic) T.SetWidth(T.Width() + (T.Height() - 4 * B) / 2);
    WriteGrey(T, text_, shadow_->Opacity(), 2 * B, 2 * B);
    HalveBitmap(&T, shadowMap_.get());
  } else {
    TCanvas* tc = textMap_->Canvas();
    tc->Font()->Assign(font_.get());
    const int TW = tc->TextWidth(text_);
    const int TH = tc->TextHeight(text_);
    textMap_->SetSize(TW, TH);
    if (italic) textMap_->SetWidth(textMap_->Width() + textMap_->Height() / 2);
    WriteGrey(*textMap_, text_, opacity_, 0, 0);

    TCanvas* sc = shadowMap_->Canvas();
    sc->Font()->Assign(font_.get());
    // Drawn at final size, so the margin is B rather than 2 * B on each side.
    shadowMap_->SetSize(sc->TextWidth(text_) + 2 * B, sc->TextHeight(text_) + 2 * B);
    if (italic) shadowMap_->SetWidth(shadowMap_->Width() + (shadowMap_->Height() - 2 * B) / 2);
    WriteGrey(*shadowMap_, text_, shadow_->Opacity(), B, B);
  }
  // Blurred last, so the glyphs' edges can spread into the margin; the text map stays sharp.
  BlurBitmap(shadowMap_.get(), B);
}

Word TLythCustomCaption::GetWidth() const {
  // The shadow map already includes the blur margins, and an offset either way adds its absolute
  // value: 121 wide with OffsetX -5 gives 126.
  return Word(shadowMap_->Width() + std::abs(shadow_->OffsetX()));
}

Word TLythCustomCaption::GetHeight() const {
  return Word(shadowMap_->Height() + std::abs(shadow_->OffsetY()));
}

// (X, Y) is the corner of the text, so the shadow may fall left of it or above it; DrawInside
// avoids that.
void TLythCustomCaption::Draw(TCanvas* Canvas, int X, int Y) const {
  const int B = shadow_->Blur();
  TBitmap C;
  C.SetPixelFormat(pf24bit);
  C.SetSize(shadowMap_->Width(), shadowMap_->Height());
  FillBitmap(&C, shadow_->Color());
  // The shadow goes first so the text covers it. Subtracting B cancels the map's margin, leaving
  // the shadow's glyphs exactly one offset from the text's.
  BlendMaps(&C, 0, 0, Word(shadowMap_->Width()), Word(shadowMap_->Height()), shadowMap_.get(), 0,
            0, Canvas, X + shadow_->OffsetX() - B, Y + shadow_->OffsetY() - B);
  C.SetSize(textMap_->Width(), textMap_->Height());
  FillBitmap(&C, font_->Color());
  BlendMaps(&C, 0, 0, Word(textMap_->Width()), Word(textMap_->Height()), textMap_.get(), 0, 0,
            Canvas, X, Y);
}

void TLythCustomCaption::DrawInside(TCanvas* Canvas, int X, int Y) const {
  const int B = shadow_->Blur();
  // Moves the text right or down just enough for the shadow map to start at (X, Y). With blur 3,
  // offset -4 shifts by 7, while offset 5 shifts by 0.
  Draw(Canvas, X - std::min(0, shadow_->OffsetX() - B), Y - std::min(0, shadow_->OffsetY() - B));
}

// --- registration ---------------------------------------------------------------------------

void RegisterLythClasses() {
  // TLythMap is registered first and stands for the whole set, so repeated calls do nothing.
  if (FindClass("TLythMap")) return;
  RegisterClass<TLythMap, TPersistent>("TLythMap")
      .Property("RGBMap", &TLythMap::RGBMap)
      .Property("AlphaMap", &TLythMap::AlphaMap);
  RegisterClass<TLythShadow, TPersistent>("TLythShadow")
      .Property("Blur", &TLythShadow::Blur, &TLythShadow::SetBlur)
      .Property("Color", &TLythShadow::Color, &TLythShadow::SetColor, ColorIdents())
      .Property("OffsetX", &TLythShadow::OffsetX, &TLythShadow::SetOffsetX)
      .Property("OffsetY", &TLythShadow::OffsetY, &TLythShadow::SetOffsetY)
      .Property("Opacity", &TLythShadow::Opacity, &TLythShadow::SetOpacity);
  // The base class publishes no properties; TLythCaption lists them, with setters that rebuild the
  // maps as values arrive.
  RegisterClass<TLythCustomCaption, TPersistent>("TLythCustomCaption");
  RegisterClass<TLythCaption, TLythCustomCaption>("TLythCaption")
      .Property("AntiAlias", &TLythCaption::AntiAlias, &TLythCaption::SetAntiAlias)
      .Property("Font", &TLythCaption::Font, &TLythCaption::SetFont)
      .Property("Opacity", &TLythCaption::Opacity, &TLythCaption::SetOpacity)
      .Property("Shadow", &TLythCaption::Shadow, &TLythCaption::SetShadow)
      .Property("Text", &TLythCaption::Text, &TLythCaption::SetText);
}

}  // namespace lyth
