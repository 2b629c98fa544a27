#include "lyth/classes/LythClasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/text/FontEngine.h"
#include "lyth/raster/LythPlanes.h"

namespace lyth {

// --- TLythMap -------------------------------------------------------------------------------

TLythMap::TLythMap(TComponent* /*AOwner*/)
    : rgbMap_(std::make_unique<TBitmap>()), alphaMap_(std::make_unique<TBitmap>()) {
  rgbMap_->SetPixelFormat(pf24bit);
  alphaMap_->SetPixelFormat(pf24bit);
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

void TLythMap::SetMap(int Index, const TBitmap* Value) {
  if (!Value) return;
  TBitmap* target = Index == 0 ? rgbMap_.get() : Index == 1 ? alphaMap_.get() : nullptr;
  if (!target) return;
  target->Assign(Value);
  target->SetPixelFormat(pf24bit);
  Changed(this);
}

Word TLythMap::GetWidth() const {
  if (!rgbMap_ || !alphaMap_) return 0;
  return Word(std::min(rgbMap_->Width(), alphaMap_->Width()));
}

Word TLythMap::GetHeight() const {
  if (!rgbMap_ || !alphaMap_) return 0;
  return Word(std::min(rgbMap_->Height(), alphaMap_->Height()));
}

void TLythMap::Changed(TObject* /*Sender*/) {
  if (OnChange) OnChange(this);
}

void TLythMap::Draw(TCanvas* Canvas, int X, int Y) const {
  BlendMaps(rgbMap_.get(), 0, 0, GetWidth(), GetHeight(), alphaMap_.get(), 0, 0, Canvas, X, Y);
}

// --- TLythShadow ----------------------------------------------------------------------------

void TLythShadow::Assign(const TPersistent* Source) {
  const auto* shadow = dynamic_cast<const TLythShadow*>(Source);
  if (!shadow) return TPersistent::Assign(Source);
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
  if (Value && Value != shadow_.get()) shadow_->Assign(Value);
}

void TLythCustomCaption::SetText(const std::string& Value) {
  if (Value == text_) return;
  text_ = Value;
  Changed(this);
}

void TLythCustomCaption::Changed(TObject* /*Sender*/) {
  TMapPlan plan = Settings();
  if (!planned_ || !plan.SameMaps(plan_)) {
    Measure(plan);
    textSize_ = plan.TextSize;
    shadowSize_ = plan.ShadowSize;
    plan_ = std::move(plan);
    planned_ = true;
    pending_ = true;
  }
  if (OnChange) OnChange(this);
}

bool TLythCustomCaption::TMapPlan::SameMaps(const TMapPlan& Other) const {
  return Text == Other.Text && FontName == Other.FontName && FontHeight == Other.FontHeight &&
         FontStyle == Other.FontStyle && AntiAlias == Other.AntiAlias && Opacity == Other.Opacity &&
         ShadowOpacity == Other.ShadowOpacity && Blur == Other.Blur;
}

// The maps are built from one rendering of the text as a 0/1 coverage mask, with the margin the
// shadow needs. Every map is a grey one, so it is worked out on one channel and written to all
// three; a halved pixel of text drawn in grey g is (covered pixels of its 2 x 2 block) * g >> 2.
// The result is byte for byte what drawing the text into each map in its grey, halving and
// blurring gives (the tests keep that plain rendering as their reference), only without the
// temporary bitmaps.
TLythCustomCaption::TMapPlan TLythCustomCaption::Settings() const {
  TMapPlan plan;
  plan.Text = text_;
  plan.FontName = font_->Name();
  plan.FontHeight = font_->Height();
  plan.FontStyle = font_->Style();
  plan.AntiAlias = antiAlias_;
  plan.Opacity = opacity_;
  plan.ShadowOpacity = shadow_->Opacity();
  plan.Blur = shadow_->Blur();
  return plan;
}

namespace {

// The font height at drawing size: doubled with its sign for anti-aliasing. A height near the int
// range saturates instead of overflowing; the text engine draws such sizes at its largest anyway.
int ScaledHeight(int Height, int Scale) {
  return ClampToInt(std::int64_t(Height) * Scale);
}

}  // namespace

void TLythCustomCaption::Measure(TMapPlan& plan) const {
  const int scale = plan.AntiAlias ? 2 : 1;
  // Drawn later, if at all: glyphs whose advances are known need not be loaded for it.
  plan.Extent = TFontEngine::Instance().Extent(
      TFontRequest{plan.FontName, ScaledHeight(plan.FontHeight, scale), plan.FontStyle}, plan.Text);
  const bool italic = plan.FontStyle.Contains(fsItalic);
  // The text's picture at drawing size, and the margin around it in the shadow's picture.
  const int w1 = plan.Extent.cx + (italic ? plan.Extent.cy / 2 : 0), h1 = plan.Extent.cy;
  const int margin = scale * plan.Blur;
  // The pictures the plain rendering would make are 24-bit bitmaps of the mask's size: refuse the
  // sizes the platform refuses for those, with its error.
  const std::int64_t maskWidth = std::int64_t(w1) + 2 * margin;
  const std::int64_t maskHeight = std::int64_t(h1) + 2 * margin;
  if (maskWidth * maskHeight * 3 > std::int64_t(kMaxBitmapBytes))
    throw EInvalidGraphic("bitmap too large (" + std::to_string(maskWidth) + " x " +
                          std::to_string(maskHeight) + ")");
  plan.TextSize = {w1 / scale, h1 / scale};
  plan.ShadowSize = {int(maskWidth) / scale, int(maskHeight) / scale};
}

void TLythCustomCaption::DrawMaps(const TMapPlan& Plan) const {
  const int B = Plan.Blur;
  const bool italic = Plan.FontStyle.Contains(fsItalic);
  const Byte textGrey = PercentToByte(Plan.Opacity);
  const Byte shadowGrey = PercentToByte(Plan.ShadowOpacity);
  const int scale = Plan.AntiAlias ? 2 : 1;
  const TFontRequest request{Plan.FontName, ScaledHeight(Plan.FontHeight, scale), Plan.FontStyle};
  const int w1 = Plan.Extent.cx + (italic ? Plan.Extent.cy / 2 : 0), h1 = Plan.Extent.cy;
  const int margin = scale * B;
  TGreyPlane mask;
  mask.Reset(w1 + 2 * margin, h1 + 2 * margin);
  TFontEngine::Instance().DrawMask(request, Plan.Text, mask.Bits.data(), mask.Width,
                                   {0, 0, mask.Width, mask.Height}, margin, margin, 1);
  TGreyPlane shadow;
  if (Plan.AntiAlias) {
    TGreyPlane counts;
    CountBlocks(mask, counts);
    // Blocks of the text's own picture lie B blocks in from the shadow's.
    PlaneToMap(counts, B, B, w1 / 2, h1 / 2, textGrey, 2, *textMap_);
    ScalePlane(counts, shadowGrey, 2, shadow);
  } else {
    PlaneToMap(mask, B, B, w1, h1, textGrey, 0, *textMap_);
    ScalePlane(mask, shadowGrey, 0, shadow);
  }
  BlurPlane(shadow, B);
  PlaneToMap(shadow, 0, 0, shadow.Width, shadow.Height, 1, 0, *shadowMap_);
}

void TLythCustomCaption::DrawPendingMaps() const {
  if (!pending_) return;
  pending_ = false;
  DrawMaps(plan_);
}

void TLythCustomCaption::UpdateMaps() {
  if (!textMap_ || !shadowMap_) return;
  TMapPlan plan = Settings();
  Measure(plan);
  textSize_ = plan.TextSize;
  shadowSize_ = plan.ShadowSize;
  plan_ = std::move(plan);
  planned_ = true;
  pending_ = false;
  DrawMaps(plan_);
}

namespace {

// |Value| without overflow for the most negative offset (its magnitude is 2^31).
unsigned Magnitude(int Value) {
  return Value < 0 ? 0u - unsigned(Value) : unsigned(Value);
}

// Positions are 32-bit and wrap like the platform's integer arithmetic.
int Wrap(std::int64_t Value) {
  return static_cast<int>(static_cast<std::uint32_t>(Value));
}

}  // namespace

Word TLythCustomCaption::GetWidth() const {
  return Word(unsigned(shadowSize_.cx) + Magnitude(shadow_->OffsetX()));
}

Word TLythCustomCaption::GetHeight() const {
  return Word(unsigned(shadowSize_.cy) + Magnitude(shadow_->OffsetY()));
}

// The shadow and the text are one colour each, blended through their maps without a picture of
// the colour (BlendColour): drawing allocates and fills nothing.
void TLythCustomCaption::Draw(TCanvas* Canvas, int X, int Y) const {
  DrawPendingMaps();
  const int B = shadow_->Blur();
  BlendColour(shadow_->Color(), Word(shadowMap_->Width()), Word(shadowMap_->Height()),
              shadowMap_.get(), 0, 0, Canvas, Wrap(std::int64_t(X) + shadow_->OffsetX() - B),
              Wrap(std::int64_t(Y) + shadow_->OffsetY() - B));
  BlendColour(font_->Color(), Word(textMap_->Width()), Word(textMap_->Height()), textMap_.get(), 0,
              0, Canvas, X, Y);
}

void TLythCustomCaption::DrawInside(TCanvas* Canvas, int X, int Y) const {
  const int B = shadow_->Blur();
  Draw(Canvas, Wrap(X - std::min<std::int64_t>(0, std::int64_t(shadow_->OffsetX()) - B)),
       Wrap(Y - std::min<std::int64_t>(0, std::int64_t(shadow_->OffsetY()) - B)));
}

// --- registration ---------------------------------------------------------------------------

void RegisterLythClasses() {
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
  RegisterClass<TLythCustomCaption, TPersistent>("TLythCustomCaption");
  RegisterClass<TLythCaption, TLythCustomCaption>("TLythCaption")
      .Property("AntiAlias", &TLythCaption::AntiAlias, &TLythCaption::SetAntiAlias)
      .Property("Font", &TLythCaption::Font, &TLythCaption::SetFont)
      .Property("Opacity", &TLythCaption::Opacity, &TLythCaption::SetOpacity)
      .Property("Shadow", &TLythCaption::Shadow, &TLythCaption::SetShadow)
      .Property("Text", &TLythCaption::Text, &TLythCaption::SetText);
}

}  // namespace lyth
