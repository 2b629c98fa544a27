/// @file
/// Unit LythHint: translucent hint balloons. TLythHint, placed on the main form, carries the
/// balloon's look (a TLythHintFrame and a TLythHintCaption) and, once its form is loaded, makes the
/// application show every hint through TLythHintWindow, which captures the screen under the balloon
/// and blends frame and text over the captured pixels.
#pragma once

#include <memory>
#include <string>

#include "lyth/classes/LythClasses.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/HintWindow.h"

namespace lyth {

/// The balloon around a hint's text: a translucent rounded body, a one-pixel rounded border and a
/// blurred, offset, translucent drop shadow. The settings are plain fields, read afresh by every
/// paint; nothing is notified when they change. All geometry is 16-bit unsigned, modulo 65536: a
/// negative Margin counts with its low 16 bits (-8 is 65528, so the body is the text's size less
/// 16, wrapped), as does one past 65535.
///
/// Paint costs what the canvas shows: the body's grey map is made only for the part of the body
/// that lies on the canvas (the same pixels as the whole map), and the blur passes over the
/// shadow's map touch only its rows and columns that hold coverage, ending once all of it has
/// faded to 0. A shadow map larger than the platform's largest picture (kMaxBitmapBytes; a Blur
/// near 65535) cannot be made: the balloon is then painted without its shadow.
class TLythHintFrame : public TPersistent {
 public:
  TLythHintFrame();
  ~TLythHintFrame() override;

  /// The border's colour; clNone draws no border.
  TColor BorderColor = clRed;
  /// The body's colour.
  TColor Color = clBlue;
  /// Space between the body's edge and the text on every side (its low 16 bits count).
  int Margin = 8;
  /// The body's opacity in percent.
  TOpacity Opacity = 25;
  /// The balloon's shadow, owned by the frame.
  TLythShadow* Shadow() const { return shadow_.get(); }

  /// The size of the text map to be framed; the hint window writes it before each showing.
  Word TextWidth = 0;
  Word TextHeight = 0;  ///< the text map's height
  /// Where the caption goes on the painted canvas; written by Paint.
  Word CaptionLeft = 0;
  Word CaptionTop = 0;  ///< the caption's top on the painted canvas

  /// The body: 2 * Margin + the text's size.
  Word GetInnerWidth() const;
  Word GetInnerHeight() const;  ///< the body's height (see GetInnerWidth)
  /// The whole balloon: the body + 2 * Shadow.Blur + |Shadow.Offset|.
  Word GetOuterWidth() const;
  Word GetOuterHeight() const;  ///< the balloon's height (see GetOuterWidth)

  /// RoundRect(X, Y, X + Width - 1, Y + Height - 1, CornerWidth, CornerHeight) with the canvas's
  /// current pen and brush.
  static void DrawRoundRect(TCanvas* Canvas, int X, int Y, int Width, int Height, int CornerWidth,
                            int CornerHeight);
  /// Blends the shadow and the body onto Canvas, draws the border (leaving the canvas's pen and
  /// brush so) and records the caption's place in CaptionLeft and CaptionTop.
  void Paint(TCanvas* Canvas);

 private:
  std::unique_ptr<TLythShadow> shadow_;
};

/// The caption of hint balloons: publishes the text's look but not the text, which the hint window
/// sets for each hint.
class TLythHintCaption : public TLythCustomCaption {
 public:
  TLythHintCaption() = default;
};

/// The hint component. Its settings are read whenever a hint is shown; the balloon takes them
/// from the first TLythHint owned by the application's main form.
///
/// While it exists the application shows its hints through TLythHintWindow. It installs that
/// window class once it is complete: a hint component made in code at once, in its constructor;
/// one read from a form (its owner is loading) when the form has been read, in Loaded. Under an
/// owner in design mode it installs nothing. When the last hint component of the main form is
/// destroyed, the hint window class that the balloon replaced comes back (the platform's plain
/// THintWindow, or the program's own class), and so does a window of that class: no window is
/// left that could read the settings of a component that is gone.
class TLythHint : public TComponent {
 public:
  /// A hint component owned by AOwner (put it on the main form) with a new frame and caption;
  /// unless AOwner is being loaded or designed, it installs the balloon at once.
  explicit TLythHint(TComponent* AOwner);
  /// Puts the replaced hint window class back when it is the main form's last hint component.
  ~TLythHint() override;

  /// At run time (not in design mode): installs TLythHintWindow as HintWindowClass and switches the
  /// application's ShowHint twice, which replaces the current hint window by a new one.
  void Loaded() override;

  /// The balloon's look, owned by the component.
  TLythHintFrame* Frame() const { return frame_.get(); }
  /// The text's look, owned by the component.
  TLythHintCaption* Caption() const { return caption_.get(); }

  /// The design-time place of the non-visual component; no effect at run time.
  int Left() const { return left_; }
  /// Sets Left.
  void SetLeft(int Value) { left_ = Value; }
  /// The design-time place's top; no effect at run time.
  int Top() const { return top_; }
  /// Sets Top.
  void SetTop(int Value) { top_ = Value; }

  /// True from the start of the destructor on: the hint windows no longer use the component.
  /// (A window showing its balloon asked it for free notification and is told once it is gone.)
  bool Destroying() const { return destroying_; }

 private:
  std::unique_ptr<TLythHintFrame> frame_;
  std::unique_ptr<TLythHintCaption> caption_;
  // Installs TLythHintWindow (see Loaded).
  void Install();
  // Puts the replaced class back, with a window of it, unless another hint component of the main
  // form still needs the balloon or the class was changed since.
  void Uninstall();

  int left_ = 0;
  int top_ = 0;
  bool destroying_ = false;
  // The class Install replaced; nullptr while this component has installed nothing.
  THintWindowClass replaced_ = nullptr;
};

/// The application's hint window while a TLythHint is installed. ActivateHint places the balloon
/// at the mouse cursor (above it, or 32 pixels below when there is no room), captures the screen
/// beneath, shows itself topmost without activation and draws the capture; Paint draws the capture
/// again, then frame and caption over it, so that repeated paints give the same pixels. Where the
/// window system composes (ComposedTranslucency) nothing is captured: Paint draws frame and
/// caption over the black or white its paint starts from, and the window system lays the balloon
/// over whatever lies beneath.
///
/// Without a hint component on the main form the window shows hints as the plain platform window
/// does (without its border line). A balloon whose maps or window would pass the platform's limits
/// (lyth/platform/base/Limits.h: a caption blurred 65535 times, a hint of thousands of characters,
/// a margin or shadow near 65535) is not shown: the window stays hidden and nothing escapes into
/// the application's loop.
class TLythHintWindow : public THintWindow {
 public:
  /// A hidden hint window owned by AOwner (the application makes it through HintWindowClass).
  explicit TLythHintWindow(TComponent* AOwner);
  ~TLythHintWindow() override;

  /// Rect is ignored: the balloon's place and size come from the cursor and the hint component.
  void ActivateHint(const TRect& Rect, const std::string& AHint) override;
  /// Draws the captured background, then the frame and the caption over it (see the class).
  void Paint() override;

  /// The first TLythHint owned by the application's main form (index order), or nullptr.
  static TLythHint* FindHint();
  /// Moves the balloon onto the screen (see ActivateHint) and sets Right and Bottom.
  void FitToScreen();

  /// The hint component of the balloon shown, or nullptr. The window asks it for free
  /// notification: once it is destroyed the balloon is hidden and the component forgotten.
  TLythHint* HintComponent() const { return hintComponent_; }
  /// The balloon's place on the screen; Right and Bottom are inclusive here.
  const TRect& HintRect() const { return hintRect_; }
  /// The balloon's width in pixels.
  int HintWidth() const { return hintWidth_; }
  /// The balloon's height in pixels.
  int HintHeight() const { return hintHeight_; }
  /// Sets the balloon's place (Left, Top) and size before FitToScreen.
  void SetHintPlace(int Left, int Top, int Width, int Height);
  /// The screen pixels captured under the balloon.
  TBitmap* Background() const { return background_.get(); }

 protected:
  /// The inherited parameters without WS_BORDER: the client area is the whole balloon.
  void CreateParams(TCreateParams& Params) override;
  /// The balloon is translucent: where the window system composes, it is painted over black and
  /// over white instead of over a capture, and the window system shows what lies beneath.
  bool TranslucentWindow() const override { return true; }
  /// The hint component destroyed: its balloon is hidden and the component forgotten.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  /// Steps 3 to 11 of ActivateHint: the caption's text, the balloon's size and place, the capture.
  void ShowBalloon(const std::string& AHint);
  /// The component to paint with: the one found when the hint was shown, unless it is being
  /// destroyed.
  TLythHint* PaintingHint() const;
  /// Watches Hint instead of the component watched so far.
  void SetHintComponent(TLythHint* Hint);

  TLythHint* hintComponent_ = nullptr;  ///< not owned; cleared by Notification
  TRect hintRect_;
  int hintWidth_ = 0;
  int hintHeight_ = 0;
  std::unique_ptr<TBitmap> background_;
};

/// Registers TLythHint, TLythHintFrame and TLythHintCaption for form resources (and the classes of
/// LythClasses). Any number of calls; the first registers.
void RegisterLythHint();

}  // namespace lyth
