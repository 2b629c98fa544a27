/*
 * Paints a title strip, a colour blended through a horizontal opacity ramp with a caption on top,
 * and lets a left press on the strip drag a window. The fade bar keeps its ramp as a grey bitmap
 * and rebuilds it when a setter changes the ramp's shape. Bar and caption report changes through
 * OnChange, which invalidates the control; Paint fits the bar to the control's width before
 * drawing. The window to drag is not owned, and a free notification clears the pointer to it.
 */
#include "lyth/controls/LythTitleBar.h"

#include "lyth/platform/framework/Accessible.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lyth/controls/LythPaintGuard.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/Windows.h"

namespace lyth {

// --- TLythTitleFadeBar ----------------------------------------------------------------------

TLythTitleFadeBar::TLythTitleFadeBar() : fadeMap_(std::make_unique<TBitmap>()) {
  fadeMap_->SetPixelFormat(pf24bit);
}

TLythTitleFadeBar::~TLythTitleFadeBar() = default;

void TLythTitleFadeBar::SetSideFade(Word Value) {
  if (Value == sideFade_) return;
  sideFade_ = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  // The map holds opacity alone and the colour is mixed in by Draw, so nothing needs rebuilding.
  Changed(false);
}

void TLythTitleFadeBar::SetHeight(Word Value) {
  if (Value == height_) return;
  height_ = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetTop(int Value) {
  if (Value == top_) return;
  top_ = Value;
  Changed(false);
}

void TLythTitleFadeBar::SetStartOpacity(TOpacity Value) {
  if (Value == startOpacity_) return;
  startOpacity_ = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetEndOpacity(TOpacity Value) {
  if (Value == endOpacity_) return;
  endOpacity_ = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetBarWidth(Word Value) {
  if (Value == barWidth_) return;
  barWidth_ = Value;
  Changed(true);
}

void TLythTitleFadeBar::Changed(bool Rebuild) {
  // The map is rebuilt before OnChange is raised, so a listener that draws at once gets the new
  // ramp.
  if (Rebuild) UpdateMap();
  if (OnChange) OnChange(this);
}

// Writes a linear ramp into the columns First to Last of every row, leaving the other columns
// alone. Opacities are percentages, turned into grey bytes by PercentToByte.
void TLythTitleFadeBar::FadeColumns(TBitmap* Bitmap, Word First, Word Last, TOpacity FromOpacity,
                                    TOpacity ToOpacity) {
  if (!Bitmap || Last < First) return;
  if (Bitmap->PixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
  // Count is 16-bit (only First 0, Last 65535 wraps it, to 0: that ramp has 65536 columns);
  // Delta is signed, zero or negative for a falling ramp.
  const Word count16 = Word(Last - First + 1);
  const std::int32_t count = count16 == 0 ? 65536 : count16;
  // The 1 added lets a rising ramp reach its end despite the truncating division: 0 to 9 over 10
  // columns has delta 10 and gives 0, 1, ... 9. Equal ends give delta 1, and the quotient is then
  // 0 in every column, a constant ramp.
  const std::int32_t delta = std::int32_t(ToOpacity) - std::int32_t(FromOpacity) + 1;
  // Only the columns inside the map are written.
  const int last = std::min(int(Last), Bitmap->Width() - 1);
  if (last < int(First) || Bitmap->Height() <= 0) return;

  Byte* row0 = Bitmap->ScanLine(0);
  for (int i = First; i <= last; ++i) {
    const std::int32_t v = std::int32_t(FromOpacity) + (std::int32_t(i - First) * delta) / count;
    const Byte g = PercentToByte(TOpacity(v));
    Byte* p = row0 + 3 * i;
    p[0] = p[1] = p[2] = g;
  }
  const std::size_t offset = 3 * std::size_t(First);
  const std::size_t bytes = 3 * std::size_t(last - First + 1);
  // The ramp varies only from left to right, so the first row is copied to the others, limited to
  // the bytes of this range so that neighbouring ramps survive.
  for (int r = 1; r < Bitmap->Height(); ++r)
    std::memcpy(Bitmap->ScanLine(r) + offset, row0 + offset, bytes);
}

void TLythTitleFadeBar::UpdateMap() {
  // The old map stays while a side is 0. Setting that side later comes through here again and
  // builds the new one.
  if (height_ == 0 || barWidth_ == 0) return;
  fadeMap_->SetPixelFormat(pf24bit);
  fadeMap_->SetSize(barWidth_, height_);
  // End fades wider than the bar are cut to it; the right one, written last, then fills the bar.
  const Word side = std::min(sideFade_, barWidth_);
  // For width 200 and side 50 the middle is columns 50 to 149, between end fades at 0 to 49 and
  // 150 to 199. From half the width on there is no middle: Last falls below First. At side equal
  // to the width, Last wraps to 65535, but FadeColumns cuts it to the map's last column, which
  // lies before First, and writes nothing.
  FadeColumns(fadeMap_.get(), side, Word(barWidth_ - side - 1), startOpacity_, endOpacity_);
  if (side != 0) {
    FadeColumns(fadeMap_.get(), 0, Word(side - 1), 0, startOpacity_);
    FadeColumns(fadeMap_.get(), Word(barWidth_ - side), Word(barWidth_ - 1), endOpacity_, 0);
  }
}

void TLythTitleFadeBar::Draw(TCanvas* Canvas) const {
  // UpdateMap skips a height of 0, so the map may still show an earlier size.
  if (height_ == 0) return;
  BlendColour(color_, barWidth_, height_, fadeMap_.get(), 0, 0, Canvas, 0, top_);
}

// --- TLythTitleCaption ----------------------------------------------------------------------

TLythTitleCaption::TLythTitleCaption() {
  left_ = 10;
  top_ = 0;
  Font()->SetName("Arial");
  Font()->SetColor(clWhite);
  Font()->SetHeight(25);
}

void TLythTitleCaption::SetTop(int Value) {
  if (Value == top_) return;
  top_ = Value;
  if (OnChange) OnChange(this);
}

void TLythTitleCaption::SetLeft(int Value) {
  if (Value == left_) return;
  left_ = Value;
  if (OnChange) OnChange(this);
}

// --- TLythTitleBar --------------------------------------------------------------------------

TLythTitleBar::TLythTitleBar(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythTitleBar();
  SetAlign(alTop);
  SetHeight(35);
  bar_ = std::make_unique<TLythTitleFadeBar>();
  bar_->SetBarWidth(Word(Width()));
  caption_ = std::make_unique<TLythTitleCaption>();
  painting_ = false;
  // Attached after the first SetBarWidth, so setting up the parts does not call PartChanged.
  bar_->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
  caption_->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
  // Takes the parent as it is at this moment. With none, a press drags nothing until SetMoveObject
  // names a window.
  SetMoveObject(Parent());
}

TLythTitleBar::~TLythTitleBar() {
  bar_.reset();
  caption_.reset();
}

void TLythTitleBar::SetCaption(const std::string& Value) {
  caption_->SetText(Value);
}

void TLythTitleBar::SetName(const std::string& NewName) {
  // Compared before the inherited call, while Name() is still the old name.
  if (caption_->Text() == Name()) caption_->SetText(NewName);
  TGraphicControl::SetName(NewName);
}

void TLythTitleBar::SetMoveObject(TWinControl* Value) {
  if (Value == moveObject_) return;
  // The notification request moves along with the pointer, so a window no longer used stops
  // reporting here and the new one reports its destruction to Notification.
  if (moveObject_) moveObject_->RemoveFreeNotification(this);
  moveObject_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TLythTitleBar::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  // Without this, MouseDown would send its message to a destroyed window.
  if (Operation == opRemove && AComponent == moveObject_) moveObject_ = nullptr;
}

void TLythTitleBar::PartChanged(TObject* /*Sender*/) {
  Invalidate();
}

void TLythTitleBar::Paint() {
  TGraphicControl::Paint();
  if (painting_) return;
  TCanvas& canvas = *Canvas();
  const TLythPaintGuard guard(canvas, painting_);
  PickUpBackground(canvas.Handle(), ClientRect());
  // A changed width rebuilds the ramp here and, through OnChange, calls Invalidate from within the
  // paint. The following paint finds the width equal, so SetBarWidth returns early and this does
  // not repeat.
  bar_->SetBarWidth(Word(Width()));
  bar_->Draw(&canvas);
  caption_->Draw(&canvas, caption_->Left(), caption_->Top());
}

void TLythTitleBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // In 64 bits, so that adding the height to a Top near the int limit cannot overflow. The lower
  // edge is exclusive: Top 0 and Height 35 accept Y from 0 to 34.
  const std::int64_t top = bar_->Top();
  if (Y < top || Y >= top + bar_->Height()) return;
  // Without a window to drag (never given, or destroyed since) the press does nothing more.
  TWinControl* target = moveObject_;
  if (!target) return;
  // The press has captured the mouse for this control's window; the capture must be released
  // before the target can follow the mouse itself.
  ReleaseCapture();
  target->Perform(WM_SYSCOMMAND, 0xF012, 0);
}

void TLythTitleBar::HideCaption(TForm* Form) {
  if (!Form) return;
  HWND window = Form->Handle();
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  // The other style bits are kept. WS_CAPTION includes WS_BORDER, so the thin border goes with the
  // title.
  SetWindowLongA(window, GWL_STYLE, style & ~LONG(WS_CAPTION));
  Form->SetHeight(Form->ClientHeight());
}

void TLythTitleBar::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  if (M == D || D == 0) return;
  // Clamped because the bar's measures are 16-bit: 40 scaled by 144/96 gives 60, while 60000
  // doubled is stored as 65535 instead of wrapping to 54464.
  auto word = [M, D](int Value) { return Word(std::clamp(MulDiv(Value, M, D), 0, 0xFFFF)); };
  caption_->Font()->SetHeight(MulDiv(caption_->Font()->Height(), M, D));
  caption_->SetLeft(MulDiv(caption_->Left(), M, D));
  caption_->SetTop(MulDiv(caption_->Top(), M, D));
  // The bar's width is left out because Paint takes it from the control, which the inherited call
  // has scaled; the opacities are percentages and do not depend on scale.
  bar_->SetTop(MulDiv(bar_->Top(), M, D));
  bar_->SetHeight(word(bar_->Height()));
  bar_->SetSideFade(word(bar_->SideFade()));
}

// --- registration ---------------------------------------------------------------------------

void RegisterLythTitleBar() {
  if (FindClassInfo(typeid(TLythTitleBar))) return;
  RegisterControlClasses();
  RegisterLythClasses();
  // BarWidth is not published: a stored value would be replaced at the next paint by the control's
  // width.
  RegisterClass<TLythTitleFadeBar, TPersistent>("TLythTitleFadeBar")
      .Property("SideFade", &TLythTitleFadeBar::SideFade, &TLythTitleFadeBar::SetSideFade)
      .Property("Color", &TLythTitleFadeBar::Color, &TLythTitleFadeBar::SetColor, ColorIdents())
      .Property("Height", &TLythTitleFadeBar::Height, &TLythTitleFadeBar::SetHeight)
      .Property("Top", &TLythTitleFadeBar::Top, &TLythTitleFadeBar::SetTop)
      .Property("StartOpacity", &TLythTitleFadeBar::StartOpacity,
                &TLythTitleFadeBar::SetStartOpacity)
      .Property("EndOpacity", &TLythTitleFadeBar::EndOpacity, &TLythTitleFadeBar::SetEndOpacity);
  RegisterClass<TLythTitleCaption, TLythCaption>("TLythTitleCaption")
      .Property("Top", &TLythTitleCaption::Top, &TLythTitleCaption::SetTop)
      .Property("Left", &TLythTitleCaption::Left, &TLythTitleCaption::SetLeft);
  // Always aligned to the top: no Align.
  Publish(RegisterClass<TLythTitleBar, TGraphicControl>("TLythTitleBar")
              .Property("Bar", &TLythTitleBar::Bar)
              .Property("Caption", &TLythTitleBar::Caption)
              .Property("MoveObject", &TLythTitleBar::MoveObject, &TLythTitleBar::SetMoveObject),
          {"ShowHint", "Visible", "OnClick", "OnDblClick"});
}

void TLythTitleBar::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TGraphicControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::TitleBar;
  // Replaces the inherited name with the text that Paint draws.
  Info.Name = Caption()->Text();
}

}  // namespace lyth
