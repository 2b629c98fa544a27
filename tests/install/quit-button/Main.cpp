// A program written the way the README starts one: a form with a button that closes it, the
// backend installed, the application initialised, the form made, the loop run, and main returns.
// It has no teardown of its own: the pack ends cleanly by itself after Run.
//
//   quit_button              opens the window on $DISPLAY; a click on the button ends the program
//   quit_button --headless   the same on the headless backend, the click injected before Run
#include <lyth/controls/LythButton.h>
#include <lyth/controls/LythPanel.h>
#include <lyth/platform/framework/Forms.h>
#include <lyth/platform/headless/HeadlessBackend.h>
#if LYTH_HAVE_X11
#include <lyth/platform/x11/X11Backend.h>
#endif

#include <cstdio>
#include <cstring>
#include <memory>

using namespace lyth;

namespace {

class TQuitForm : public TForm {
 public:
  explicit TQuitForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption("quit_button");
    SetLeft(100);
    SetTop(100);
    SetClientWidth(300);
    SetClientHeight(220);
    auto* panel = new TLythPanel(this);
    panel->SetParent(this);
    panel->SetAlign(alClient);
    Button = new TLythButton(this);
    Button->SetParent(panel);
    Button->SetLeft(16);
    Button->SetTop(164);
    Button->OnClick = [this](TObject*) { Close(); };
  }

  TLythButton* Button = nullptr;
};

TQuitForm* QuitForm = nullptr;

}  // namespace

int main(int argc, char** argv) {
  const bool headless = argc == 2 && std::strcmp(argv[1], "--headless") == 0;
  if (argc != 1 && !headless) {
    std::fprintf(stderr, "usage: quit_button [--headless]\n");
    return 2;
  }
  THeadlessBackend* virtualScreen = nullptr;
  if (headless) {
    auto owned = std::make_unique<THeadlessBackend>();
    virtualScreen = owned.get();
    SetBackend(std::move(owned));
  } else {
#if LYTH_HAVE_X11
    SetBackend(CreateX11Backend());
#else
    std::fprintf(stderr, "quit_button: the pack has no X11 backend; use --headless\n");
    return 2;
#endif
  }
  Application->Initialize();
  Application->CreateForm(QuitForm);
  if (virtualScreen) {
    // Delivered by Run once the form is shown.
    const TPoint p = QuitForm->Button->ClientToScreen(
        {QuitForm->Button->Width() / 2, QuitForm->Button->Height() / 2});
    virtualScreen->Click(p.X, p.Y);
  }
  Application->Run();
  std::printf("quit_button: Run returned\n");
  return 0;
}
