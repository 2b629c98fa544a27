#include "controls/LythTitleBar.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "controls/LythPaintGuard.h"
#include "platform/components/Published.h"
#include "platform/controls/PublishedControls.h"
#include "platform/controls/Windows.h"

namespace lyth {

void RegisterControlClasses();

// --- TLythTitleFadeBar ----------------------------------------------------------------------

TLythTitleFadeBar::TLythTitleFadeBar() : FFadeMap(std::make_unique<TBitmap>()) {
  FFadeMap->SetPixelFormat(pf24bit);
}

TLythTitleFadeBar::~TLythTitleFadeBar() = default;

void TLythTitleFadeBar::SetSideFade(Word Value) {
  if (Value == FSideFade) return;
  FSideFade = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed(false);
}

void TLythTitleFadeBar::SetHeight(Word Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetTop(int Value) {
  if (Value == FTop) return;
  FTop = Value;
  Changed(false);
}

void TLythTitleFadeBar::SetStartOpacity(TOpacity Value) {
  if (Value == FStartOpacity) return;
  FStartOpacity = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetEndOpacity(TOpacity Value) {
  if (Value == FEndOpacity) return;
  FEndOpacity = Value;
  Changed(true);
}

void TLythTitleFadeBar::SetBarWidth(Word Value) {
  if (Value == FBarWidth) return;
  FBarWidth = Value;
  Changed(true);
}

// The map must be current before OnChange runs, as a listener may draw at once. Values that enter
// the map's size or grey levels pass true; Color and Top do not.
void TLythTitleFadeBar::Changed(bool Rebuild) {
  if (Rebuild) UpdateMap();
  if (OnChange) OnChange(this);
}

void TLythTitleFadeBar::FadeColumns(TBitmap* Bitmap, Word First, Word Last, TOpacity FromOpacity,
                                    TOpacity ToOpacity) {
  if (!Bitmap || Last < First) return;
  if (Bitmap->PixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
  // Count is 16-bit (only First 0, Last 65535 wraps it, to 0: that ramp has 65536 columns);
  // Delta is signed, zero or negative for a falling ramp.
  const Word count16 = Word(Last - First + 1);
  const std::int32_t count = count16 == 0 ? 65536 : count16;
  // The added 1 lets the truncating division reach ToOpacity when a rising ramp has enough
  // columns: 0 to 100 over 101 columns gives delta 101, so column i gets i percent. Over 10
  // columns the last gets 9 * 101 / 10 = 90. Equal ends give delta 1 and a quotient of 0
  // throughout, so the ramp is flat.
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
  // All rows are alike, so the first is computed and its bytes copied down. Columns beside this
  // ramp keep their values, which lets UpdateMap put several ramps into one map.
  const std::size_t offset = 3 * std::size_t(First);
  const std::size_t bytes = 3 * std::size_t(last - First + 1);
  for (int r = 1; r < Bitmap->Height(); ++r)
    std::memcpy(Bitmap->ScanLine(r) + offset, row0 + offset, bytes);
}

void TLythTitleFadeBar::UpdateMap() {
  if (FHeight == 0 || FBarWidth == 0) return;
  FFadeMap->SetPixelFormat(pf24bit);
  FFadeMap->SetSize(FBarWidth, FHeight);
  // End fades wider than the bar are cut to it; the right one, written last, then fills the bar.
  const Word side = std::min(FSideFade, FBarWidth);
  // Width 100 with side 20 gives this ramp columns 20 to 79, the left fade 0 to 19 and the right
  // fade 80 to 99. When side equals the width, Last wraps to 65535, but First then lies past the
  // map's last column, so nothing is written.
  FadeColumns(FFadeMap.get(), side, Word(FBarWidth - side - 1), FStartOpacity, FEndOpacity);
  // With side 0, side - 1 would wrap to 65535 and the left fade would overwrite the whole bar.
  if (side != 0) {
    FadeColumns(FFadeMap.get(), 0, Word(side - 1), 0, FStartOpacity);
    FadeColumns(FFadeMap.get(), Word(FBarWidth - side), Word(FBarWidth - 1), FEndOpacity, 0);
  }
}

void TLythTitleFadeBar::Draw(TCanvas* Canvas) const {
  if (FHeight == 0) return;
  TBitmap colour;
  colour.SetPixelFormat(pf24bit);
  colour.SetSize(FBarWidth, FHeight);
  // The map serves as the coverage of this solid colour, so both need the same size; the two size
  // setters rebuild the map to keep it so.
  FillBitmap(&colour, FColor);
  BlendMaps(&colour, 0, 0, FBarWidth, FHeight, FFadeMap.get(), 0, 0, Canvas, 0, FTop);
}

// --- TLythTitleCaption ----------------------------------------------------------------------

TLythTitleCaption::TLythTitleCaption() {
  FLeft = 10;
  FTop = 0;
  Font()->SetName("Arial");
  Font()->SetColor(clWhite);
  Font()->SetHeight(25);
}

void TLythTitleCaption::SetTop(int Value) {
  if (Value == FTop) return;
  FTop = Value;
  if (OnChange) OnChange(this);
}

void TLythTitleCaption::SetLeft(int Value) {
  if (Value == FLeft) return;
  FLeft = Value;
  if (OnChange) OnChange(this);
}

// --- TLythTitleBar --------------------------------------------------------------------------

TLythTitleBar::TLythTitleBar(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythTitleBar();
  SetAlign(alTop);
  SetHeight(35);
  FBar = std::make_unique<TLythTitleFadeBar>();
  // The width is given before OnChange is attached, so building the first map does not call back
  // into the half-built control.
  FBar->SetBarWidth(Word(Width()));
  FCaption = std::make_unique<TLythTitleCaption>();
  FPainting = false;
  FBar->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
  FCaption->OnChange = [this](TObject* Sender) { PartChanged(Sender); };
  SetMoveObject(Parent());
}

TLythTitleBar::~TLythTitleBar() {
  FBar.reset();
  FCaption.reset();
}

void TLythTitleBar::SetCaption(const std::string& Value) {
  FCaption->SetText(Value);
}

void TLythTitleBar::SetName(const std::string& NewName) {
  // The comparison comes before the inherited call, while Name() still returns the old name.
  if (FCaption->Text() == Name()) FCaption->SetText(NewName);
  TGraphicControl::SetName(NewName);
}

void TLythTitleBar::SetMoveObject(TWinControl* Value) {
  if (Value == FMoveObject) return;
  // The registration moves with the reference: without it, Notification would not hear of the
  // window's destruction and FMoveObject would dangle.
  if (FMoveObject) FMoveObject->RemoveFreeNotification(this);
  FMoveObject = Value;
  if (Value) Value->FreeNotification(this);
}

void TLythTitleBar::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMoveObject) FMoveObject = nullptr;
}

void TLythTitleBar::PartChanged(TObject* /*Sender*/) {
  Invalidate();
}

void TLythTitleBar::Paint() {
  TGraphicControl::Paint();
  if (FPainting) return;
  TCanvas& canvas = *Canvas();
  const TLythPaintGuard guard(canvas, FPainting);
  PickUpBackground(canvas.Handle());
  // A changed width rebuilds the map and invalidates through PartChanged; the next paint finds the
  // width equal, so the repaints stop there.
  FBar->SetBarWidth(Word(Width()));
  FBar->Draw(&canvas);
  FCaption->Draw(&canvas, FCaption->Left(), FCaption->Top());
}

void TLythTitleBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  // The 64-bit sum keeps Top + Height from overflowing for a Top near the int limit. With Top 8
  // and Height 15 the band is Y 8 to 22.
  const std::int64_t top = FBar->Top();
  if (Y < top || Y >= top + FBar->Height()) return;
  // Without a window to drag (never given, or destroyed since) the press does nothing more.
  TWinControl* target = FMoveObject;
  if (!target) return;
  // The press has captured the mouse; it is released first so that the target window's own move
  // handling can take it.
  ReleaseCapture();
  target->Perform(WM_SYSCOMMAND, 0xF012, 0);
}

void TLythTitleBar::HideCaption(TForm* Form) {
  if (!Form) return;
  HWND window = Form->Handle();
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  SetWindowLongA(window, GWL_STYLE, style & ~LONG(WS_CAPTION));
  Form->SetHeight(Form->ClientHeight());
}

void TLythTitleBar::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  if (M == D || D == 0) return;
  // Clamps before narrowing to Word: 50000 scaled by 3/2 is 75000, which would wrap to 9464 and is
  // held at 65535 instead.
  auto word = [M, D](int Value) { return Word(std::clamp(MulDiv(Value, M, D), 0, 0xFFFF)); };
  FCaption->Font()->SetHeight(MulDiv(FCaption->Font()->Height(), M, D));
  FCaption->SetLeft(MulDiv(FCaption->Left(), M, D));
  FCaption->SetTop(MulDiv(FCaption->Top(), M, D));
  FBar->SetTop(MulDiv(FBar->Top(), M, D));
  FBar->SetHeight(word(FBar->Height()));
  FBar->SetSideFade(word(FBar->SideFade()));
}

// --- registration ---------------------------------------------------------------------------

void RegisterLythTitleBar() {
  // TLythTitleBar is registered last, so finding it means the other two classes are there as well.
  if (FindClassInfo(typeid(TLythTitleBar))) return;
  RegisterControlClasses();
  RegisterLythClasses();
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

}  // namespace lyth
