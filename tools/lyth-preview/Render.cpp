/*
 * Plays one session against a virtual screen: the form is read, created and shown, the clicks and
 * the hover are sent as pointer input, and the resulting pixels are saved. Time passes only
 * through the backend's clock, which Advance steps, so pauses cost no real waiting. The backend
 * and Application are global state that THeadlessSession sets up and takes down, so it must
 * outlive the form and every pixel view taken from the backend.
 */
#include "tools/lyth-preview/Render.h"

#include <cstdint>
#include <memory>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tools/lyth-preview/FormClasses.h"

namespace lyth::preview {

namespace {

// The headless backend and the application for one rendering; everything goes with it.
class THeadlessSession {
 public:
  THeadlessSession(int ScreenWidth, int ScreenHeight) {
    auto owned = std::make_unique<THeadlessBackend>(ScreenWidth, ScreenHeight);
    // Kept before the move, since ownership passes to SetBackend; the pointer serves until the
    // destructor clears the backend.
    headless_ = owned.get();
    SetBackend(std::move(owned));
    Application->Initialize();
  }
  ~THeadlessSession() {
    // The backend goes last, so the application is reset while it is still in place.
    Application->Reset();
    ForgetPreviewForms();
    SetBackend(nullptr);
  }
  THeadlessSession(const THeadlessSession&) = delete;
  THeadlessSession& operator=(const THeadlessSession&) = delete;

  THeadlessBackend& Headless() { return *headless_; }

  // Runs the application until idle, moves the virtual clock on and runs it again.
  void Advance(std::uint64_t Ms) {
    // The first run handles input already sent, before time passes; the second handles what the
    // step made due.
    Application->RunUntilIdle();
    headless_->StepClock(Ms);
    Application->RunUntilIdle();
  }

 private:
  THeadlessBackend* headless_ = nullptr;
};

// A pause longer than a double click's, and one past the hint pause.
constexpr std::uint64_t kAfterClickMs = 1000;
constexpr std::uint64_t kHoverMs = 600;
constexpr std::uint64_t kAwayMs = 100;

TControl* FindControl(TForm& Form, const std::string& Name, const char* Option) {
  // The form itself can be named as well as its components.
  TComponent* found = SameText(Form.Name(), Name) ? &Form : Form.FindComponent(Name);
  if (!found)
    throw EPlatformError(std::string(Option) + " " + Name + ": the form has no component " + Name);
  auto* control = dynamic_cast<TControl*>(found);
  if (!control)
    throw EPlatformError(std::string(Option) + " " + Name + ": " + Name + " is a " +
                         ClassNameOf(*found) + ", not a control");
  if (!control->Showing())
    throw EPlatformError(std::string(Option) + " " + Name + ": " + Name + " is not showing");
  return control;
}

TPoint CentreOf(const TControl& C) {
  return C.ClientToScreen({C.Width() / 2, C.Height() / 2});
}

bool Contains(const TRect& R, TPoint P) {
  // Right and bottom edges are outside: a window from 0 to 100 does not hold X = 100.
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// A corner of the screen outside the window, for the pointer to leave every control.
TPoint AwayFrom(const TRect& Window, int ScreenWidth, int ScreenHeight) {
  const TPoint corners[] = {{10, 10},
                            {ScreenWidth - 10, 10},
                            {10, ScreenHeight - 10},
                            {ScreenWidth - 10, ScreenHeight - 10}};
  // On a 1024x768 screen the second corner is (1014, 10). When the window covers all four, the
  // first is returned although it lies inside.
  for (const TPoint p : corners)
    if (!Contains(Window, p)) return p;
  return corners[0];
}

TRect Union(const TRect& A, const TRect& B) {
  return {std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
          std::max(A.Bottom, B.Bottom)};
}

}  // namespace

void RenderForm(const TPreviewOptions& Options, std::ostream& Notes) {
  THeadlessSession session(Options.ScreenWidth, Options.ScreenHeight);
  THeadlessBackend& headless = session.Headless();
  // Read with the backend in place: a plain TForm's text is read once into a scratch form.
  const TFormSource source = TFormSource::Read(Options.FormFile, Options.PicturesOutsideFolder);
  for (const std::string& note : source.Notes()) Notes << note << "\n";
  TForm* form = CreatePreviewForm(source);
  form->Show();
  Application->RunUntilIdle();

  for (const std::string& name : Options.Clicks) {
    // Looked up anew for each click, so a control that an earlier click brought up can be named
    // next.
    const TPoint p = CentreOf(*FindControl(*form, name, "--click"));
    headless.Click(p.X, p.Y);
    session.Advance(kAfterClickMs);
  }

  // Measured after the clicks, which may have moved or resized the form.
  const TRect window = form->NativeWindow()->Bounds();
  TRect balloon{};
  bool hinted = false;
  if (!Options.Hover.empty()) {
    TControl* control = FindControl(*form, Options.Hover, "--hover");
    // Off every control first, so that the hover starts a new hint.
    const TPoint away = AwayFrom(window, Options.ScreenWidth, Options.ScreenHeight);
    headless.MoveMouse(away.X, away.Y);
    session.Advance(kAwayMs);
    const TPoint p = CentreOf(*control);
    headless.MoveMouse(p.X, p.Y);
    session.Advance(kHoverMs);
    THintWindow* hint = Application->HintWindow();
    // The balloon's bounds are read only once its native window exists and is visible.
    hinted = Application->HintShowing() && hint && hint->NativeWindow() &&
             hint->NativeWindow()->IsVisible();
    if (hinted)
      balloon = hint->NativeWindow()->Bounds();
    else
      Notes << "lyth-preview: --hover " << Options.Hover
            << ": no hint balloon (the control has no Hint, or ShowHint is off)\n";
  }

  TPixelView pixels;
  // The balloon has a window of its own and can reach past the form, so both are cut from the
  // screen. A hover without a balloon falls back to the form's own pixels.
  if (Options.ScreenSized || hinted) {
    const TPixelView screen = headless.ScreenPixels();
    pixels = Options.ScreenSized ? screen : CutView(screen, Union(window, balloon));
  } else {
    pixels = headless.PresentedPixels(form->NativeWindow());
  }
  // The view borrows the backend's pixels, so saving has to happen before session ends.
  SavePicture(pixels, Options.Zoom, Options.Output);
}

}  // namespace lyth::preview
