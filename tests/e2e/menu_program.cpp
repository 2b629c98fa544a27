// A form whose panel has a popup menu, shown on the backend the session names: the Wayland
// end-to-end tests open the menu with a right press, and see it closed by the compositor or run an
// item. Each item run writes "ran <caption>" on standard output, and each key that goes down
// (held keys repeating included) "down <virtual key>".
#include <cstdio>
#include <memory>

#include "lyth/controls/LythPanel.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"

using namespace lyth;

namespace {

class TMenuForm : public TForm {
 public:
  explicit TMenuForm(TComponent* AOwner) : TForm(AOwner) {
    SetBorderStyle(bsNone);
    SetCaption("menu_program");
    SetLeft(100);
    SetTop(100);
    SetClientWidth(300);
    SetClientHeight(200);
    auto* panel = new TLythPanel(this);
    panel->SetParent(this);
    panel->SetAlign(alClient);
    auto* menu = new TPopupMenu(this);
    for (const char* caption : {"First", "Second", "Third"}) {
      auto* item = new TMenuItem(this);
      item->SetCaption(caption);
      item->OnClick = [caption](TObject*) {
        std::printf("ran %s\n", caption);
        std::fflush(stdout);
      };
      menu->Add(item);
    }
    panel->SetPopupMenu(menu);
    SetKeyPreview(true);
    OnKeyDown = [](TObject*, Word& Key, TShiftState) {
      std::printf("down %u\n", unsigned(Key));
      std::fflush(stdout);
    };
  }
};

}  // namespace

int main() {
  try {
    SetBackend(CreateDesktopBackend());
    Application->Initialize();
    TMenuForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    return 0;
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "menu_program: %s\n", e.what());
    return 1;
  }
}
