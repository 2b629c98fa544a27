/// @file
/// Unit LythTitleBar: the fading colour band, the title caption and the title bar that replaces a
/// window's caption and drags the window.
#pragma once

#include <memory>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {

/// A band of one colour whose opacity runs from StartOpacity at its left end to EndOpacity at its
/// right end, with an optional fade from and to full transparency over SideFade columns at both
/// ends. The profile is kept in a grey map (fadeMap_) of BarWidth x Height, every column one grey
/// level in all rows; drawing blends the colour through it at (0, Top).
///
/// The map is built only once the owner has given a width (BarWidth 0 builds nothing). A SideFade
/// at or above the bar width is taken as the bar width: the right fade, written last, then covers
/// the whole bar, from EndOpacity down toward 0. No column outside the map is ever written.
class TLythTitleFadeBar : public TPersistent {
 public:
  TLythTitleFadeBar();
  ~TLythTitleFadeBar() override;

  /// Columns faded in at the left end and out at the right end (0 unless set).
  Word SideFade() const { return sideFade_; }
  /// Sets SideFade, rebuilds and notifies.
  void SetSideFade(Word Value);
  /// The band's colour (clBlue unless set).
  TColor Color() const { return color_; }
  /// Sets Color and notifies.
  void SetColor(TColor Value);
  /// The band's height in pixels (15 unless set).
  Word Height() const { return height_; }
  /// Sets Height, rebuilds and notifies.
  void SetHeight(Word Value);
  /// The band's top in the title bar, in pixels (8 unless set).
  int Top() const { return top_; }
  /// Sets Top and notifies.
  void SetTop(int Value);
  /// The opacity at the left end, in percent (100 unless set).
  TOpacity StartOpacity() const { return startOpacity_; }
  /// Sets StartOpacity, rebuilds and notifies.
  void SetStartOpacity(TOpacity Value);
  /// The opacity at the right end, in percent (0 unless set).
  TOpacity EndOpacity() const { return endOpacity_; }
  /// Sets EndOpacity, rebuilds and notifies.
  void SetEndOpacity(TOpacity Value);
  /// Set by the owner only (not published).
  Word BarWidth() const { return barWidth_; }
  /// Sets BarWidth, rebuilds and notifies.
  void SetBarWidth(Word Value);

  /// Rebuilds the map when Rebuild is set, then raises OnChange.
  void Changed(bool Rebuild);
  /// Rebuilds fadeMap_ from the current values; does nothing while Height or BarWidth is 0.
  void UpdateMap();
  /// One linear opacity ramp into columns First..Last (16-bit) of every row of Bitmap, 24-bit:
  /// column i gets PercentToByte(From + ((i - First) * (To - From + 1)) div (Last - First + 1)),
  /// the product signed 32-bit, the division truncating toward zero. Nothing when Last < First.
  /// Columns at or past the bitmap's width are not written (the values of the others are as if
  /// they were). A ramp over all 65536 columns counts 65536, not 0.
  static void FadeColumns(TBitmap* Bitmap, Word First, Word Last, TOpacity FromOpacity,
                          TOpacity ToOpacity);
  /// Blends the bar onto Canvas at x = 0, y = Top, BarWidth x Height; nothing while Height is 0.
  void Draw(TCanvas* Canvas) const;

  /// The grey map of the profile, owned by the bar; empty until BarWidth and Height are set.
  const TBitmap* FadeMap() const { return fadeMap_.get(); }

  /// Raised after every change (Changed), with the bar as sender.
  TNotifyEvent OnChange;

 private:
  std::unique_ptr<TBitmap> fadeMap_;
  TColor color_ = clBlue;
  Word height_ = 15;
  Word barWidth_ = 0;
  int top_ = 8;
  Word sideFade_ = 0;
  TOpacity startOpacity_ = 100;
  TOpacity endOpacity_ = 0;
};

/// The title bar's caption: a caption with the position at which the bar draws it. Its font
/// starts as "Arial", white, height 25. Moving it notifies without rebuilding the maps.
class TLythTitleCaption : public TLythCaption {
 public:
  TLythTitleCaption();

  /// The caption's top in the title bar, in pixels (0 unless set).
  int Top() const { return top_; }
  /// Sets Top and notifies.
  void SetTop(int Value);
  /// The caption's left in the title bar, in pixels (10 unless set).
  int Left() const { return left_; }
  /// Sets Left and notifies.
  void SetLeft(int Value);

 private:
  int top_ = 0;
  int left_ = 10;
};

/// A windowless control aligned to the top of its parent: a fade bar with a shadowed caption over
/// whatever lies beneath it. A left press on the bar's band (Bar.Top <= Y < Bar.Top + Bar.Height,
/// any X) drags the window in MoveObject.
///
/// MoveObject is a plain reference that is cleared when that window is destroyed (the title bar
/// asks it for free notification). While MoveObject is unassigned a press on the band does
/// nothing.
class TLythTitleBar : public TGraphicControl {
 public:
  /// A title bar owned by AOwner, aligned to the top and 35 pixels high, with a new bar and
  /// caption; registers the classes.
  explicit TLythTitleBar(TComponent* AOwner);
  ~TLythTitleBar() override;

  /// A caption that shows the control's name follows a rename; any other text stays.
  void SetName(const std::string& NewName) override;

  /// The fading band, owned by the title bar.
  TLythTitleFadeBar* Bar() const { return bar_.get(); }
  /// The caption, owned by the title bar.
  TLythTitleCaption* Caption() const { return caption_.get(); }
  /// Sets the caption's Text: the framework's text of this control is what it draws (also when
  /// the framework writes it, as an action's Caption does). Through a TControl pointer, Caption()
  /// still reads the framework's own string, which nothing draws.
  void SetCaption(const std::string& Value) override;
  /// The caption's font, what the control draws with (through a TControl pointer: the
  /// framework's, which nothing draws).
  TFont* Font() const { return caption_->Font(); }
  /// Copies Value into the caption's font.
  void SetFont(const TFont* Value) { caption_->SetFont(Value); }
  /// The window a press on the band drags (not owned), or nullptr.
  TWinControl* MoveObject() const { return moveObject_; }
  /// Sets MoveObject and asks it for free notification.
  void SetMoveObject(TWinControl* Value);

  /// The bar or the caption changed: repaint.
  void PartChanged(TObject* Sender);
  /// Picks up the background, gives the bar the control's width (which rebuilds the bar and
  /// queues one more repaint when the width changed), draws the bar, then the caption.
  void Paint() override;
  /// What a screen reader is told: a title bar named by its caption's text.
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;
  /// The inherited handling, then a left press on the band drags MoveObject (see the class).
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  /// Scales the control, then the caption's font height and place and the band's place, height
  /// and side fade.
  void ChangeScale(int M, int D) override;

  /// Removes the system caption of Form: clears WS_CAPTION in its style, then sets its Height to
  /// its ClientHeight. Nothing happens without a form.
  void HideCaption(TForm* Form);

 protected:
  /// MoveObject destroyed: forgotten.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  /// True while Paint draws (a Paint that finds it set returns at once).
  bool painting_ = false;

 private:
  std::unique_ptr<TLythTitleFadeBar> bar_;
  std::unique_ptr<TLythTitleCaption> caption_;
  TWinControl* moveObject_ = nullptr;
};

/// Registers TLythTitleFadeBar, TLythTitleCaption and TLythTitleBar with their published
/// properties (once; further calls do nothing). The title bar's constructor calls it; a program
/// that reads forms naming the classes calls it before reading.
void RegisterLythTitleBar();

}  // namespace lyth
