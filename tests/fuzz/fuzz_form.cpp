// Fuzz target: any form text either loads or raises a platform error naming the place, and a
// failed load leaves nothing behind. Every class of the platform and of the Lyth components is
// registered, and the root is a form: of the class the text names when that is a registered form
// class (the demo's TMainForm, TForm); otherwise a plain TForm, read as if the text named TForm
// (the test forms' own classes are not registered here), so that texts reach the nested
// components and their property writers. Windows are made on the headless backend.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "demo/Main.h"
#include "lyth/controls/LythComponents.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lyth::SetBackend(std::make_unique<lyth::THeadlessBackend>());
  lyth::RegisterLythComponents();
  lyth::RegisterMainForm();    // the demo's TMainForm
  lyth::TForm probe(nullptr);  // and the platform's control classes
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string text(reinterpret_cast<const char*>(Data), Size);
  lyth::TComponent holder(nullptr);  // owns the root and frees it with everything it owns
  lyth::TForm* root = nullptr;
  const lyth::TFormRootClass name = lyth::FindFormRootClass(text);
  if (const lyth::TClassInfo* cls = lyth::FindClass(name.Name); cls && cls->CanCreate())
    root = dynamic_cast<lyth::TForm*>(cls->CreateComponent(holder));
  if (!root) {
    root = new lyth::TForm(&holder);
    if (!name.Name.empty()) text.replace(name.Offset, name.Name.size(), "TForm");
  }
  try {
    lyth::ReadForm(root, text, "fuzz.lfm");
  } catch (const lyth::EPlatformError&) {
    if (root->ComponentCount() != 0) {
      std::fprintf(stderr, "fuzz_form: a failed load left %d components\n", root->ComponentCount());
      std::abort();
    }
  }
  return 0;
}
