/// @file
/// Forms: TForm, TScreen and TMouse, and the globals Screen and Mouse; with the application
/// (TApplication and the global Application, Application.h), which it includes.
#pragma once

#include <vector>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/framework/Application.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

/// The frame of a form: none, a fixed or a sizeable frame with a caption, a dialog frame, or a
/// tool window's (smaller caption) fixed or sizeable frame.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
/// Where a form is placed when it is shown. Stored and read back; forms stay where Left and Top
/// put them (poDesigned).
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};

/// A top-level window. Left, Top, Width and Height are its outer rectangle on the screen; its
/// controls lie in the client area inside the frame that BorderStyle (or the style word) gives it.
/// A form is created hidden.
class TForm : public TCustomControl {
 public:
  /// A hidden form with a 320 x 240 client area, owned by AOwner (Application->CreateForm: the
  /// application); it is in Screen's list while it exists.
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  /// Completes the creation after the constructor: reads the form resource named after the
  /// registered class (when the program carries one) and then raises OnCreate.
  /// Application->CreateForm calls it; code that creates a form with new calls it itself.
  virtual void AfterConstruction();

  /// The frame (bsSizeable unless set).
  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  /// Keeps the client size; the frame changes around it.
  void SetBorderStyle(TFormBorderStyle Value);
  /// Where the form is placed when shown (see TPosition).
  TPosition Position() const { return position_; }
  /// Sets Position.
  void SetPosition(TPosition Value) { position_ = Value; }

  /// Hides the form; closing the main form ends the application.
  void Close();
  /// As a window's, with the role Frame, its title as name, and active while shown.
  void GetAccessibleInfo(TAccessibleInfo& Info) const override;

  /// Fills the client area with Color.
  void Paint() override;

  /// The windowed control that has the focus (nullptr: the form itself, or a windowless control,
  /// see FocusedControl). Setting it raises OnExit of the old one, then OnEnter of the new one.
  TWinControl* ActiveControl() const { return dynamic_cast<TWinControl*>(focused_); }
  /// Gives Control (a window on this form, or nullptr for the form itself) the focus.
  void SetActiveControl(TWinControl* Control) { SetFocusedControl(Control); }
  /// The control that has the focus, windowed or not (nullptr: the form itself).
  TControl* FocusedControl() const { return focused_; }
  /// Gives Control (a control on this form, or nullptr for the form itself) the focus: DoExit of
  /// the old one, then DoEnter of the new one; while focus cues show, both repaint.
  void SetFocusedControl(TControl* Control);
  /// Moves the focus to the next (or previous) tab stop that can take it (IsTabStop), in creation
  /// order, windows and windowless controls alike, around the end.
  void SelectNext(bool Forward);
  /// Whether the focused control shows its focus cue: on once a key goes down in the form, off
  /// again at a mouse press in it, as desktops do (off to start with). A change repaints the
  /// focused control.
  bool FocusCues() const { return focusCues_; }
  /// Sets FocusCues.
  void SetFocusCues(bool Value);
  /// The control that Enter clicks when the focused control leaves the key alone (a form's
  /// default button), or nullptr. Not owned; forgotten when it goes.
  TControl* DefaultControl() const { return defaultControl_; }
  /// Sets DefaultControl (a control on this form, or nullptr).
  void SetDefaultControl(TControl* Control) { defaultControl_ = Control; }
  /// The form sees every key before the focused control does.
  bool KeyPreview() const { return keyPreview_; }
  /// Sets KeyPreview.
  void SetKeyPreview(bool Value) { keyPreview_ = Value; }

  /// The resolution the form was laid out at. A form read from a resource whose PixelsPerInch
  /// differs from the screen's is scaled by the ratio when it has been read (positions, sizes and
  /// font heights; pictures are not) unless Scaled is off; then PixelsPerInch is the screen's.
  int PixelsPerInch() const { return pixelsPerInch_; }
  /// Sets PixelsPerInch; read from a form resource, it asks for the scaling after the reading.
  void SetPixelsPerInch(int Value);
  /// Whether a form read from a resource is scaled to the screen's resolution (true unless set).
  bool Scaled() const { return scaled_; }
  /// Sets Scaled.
  void SetScaled(bool Value) { scaled_ = Value; }
  /// Keeps the form's place; scales its client size and its controls.
  void ChangeScale(int M, int D) override;
  /// After the form resource has been read: scales the form from its stored PixelsPerInch to the
  /// screen's (see PixelsPerInch).
  void Loaded() override;
  /// Used by the framework: a control that goes loses the focus (and the default) without
  /// events.
  void ForgetActiveControl(TControl* Control) {
    if (focused_ == Control) focused_ = nullptr;
    if (defaultControl_ == Control) defaultControl_ = nullptr;
  }

  /// Raised once the form is complete: after the constructor and the form resource.
  TNotifyEvent OnCreate;
  /// Kept for form resources; OnCreate always runs after the resource has been read.
  bool OldCreateOrder = false;
  /// Kept for form resources (the height of the designer's font); changes nothing.
  int TextHeight = 13;

 protected:
  void CreateParams(TCreateParams& Params) override;
  /// The window shows the application's icon.
  void CreateWnd() override;
  void CloseRequested() override;

 private:
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TControl* focused_ = nullptr;
  TControl* defaultControl_ = nullptr;
  bool focusCues_ = false;
  bool keyPreview_ = false;
  int pixelsPerInch_ = 96;
  bool pixelsPerInchRead_ = false;
  bool scaled_ = true;
};

/// The screen: its size, and the forms that exist.
class TScreen {
 public:
  /// The screen's width in pixels.
  int Width() const;
  /// The screen's height in pixels.
  int Height() const;
  /// The screen's resolution (the backend's; 96 when the desktop says nothing).
  int PixelsPerInch() const;
  /// The number of forms that exist.
  int FormCount() const { return static_cast<int>(forms_.size()); }
  /// A cursor for every window of the program while it is not crDefault (crHourGlass while
  /// busy); crDefault gives each control its own again.
  TCursor Cursor() const { return cursor_; }
  /// Sets Cursor; the shown cursor changes at once.
  void SetCursor(TCursor Value);
  /// The form at Index, in creation order (others raise std::out_of_range).
  TForm* Forms(int Index) const { return forms_.at(Index); }

  /// Used by TForm's constructor: adds Form to the list.
  void AddForm(TForm* Form) { forms_.push_back(Form); }
  /// Used by TForm's destructor: takes Form out of the list.
  void RemoveForm(TForm* Form);

 private:
  std::vector<TForm*> forms_;
  TCursor cursor_ = crDefault;
};

/// The mouse (the global Mouse).
class TMouse {
 public:
  /// The cursor's position in screen pixels.
  TPoint CursorPos() const;
};

/// The screen and the mouse are parts of the platform object (lyth/platform/base/Platform.h),
/// as is the application (Application.h); Screen and Mouse reach them like pointers.
TScreen& ScreenInstance();
/// The mouse part (see ScreenInstance).
TMouse& MouseInstance();
inline constexpr TGlobalRef<TScreen, &ScreenInstance> Screen{};  ///< the screen: Screen->Width()
inline constexpr TGlobalRef<TMouse, &MouseInstance> Mouse{};     ///< the mouse: Mouse->CursorPos()

}  // namespace lyth
