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
#include <string_view>

#include "demo/Main.h"
#include "platform/base/Errors.h"
#include "platform/base/SameText.h"
#include "platform/components/Component.h"
#include "platform/components/FormReader.h"
#include "platform/components/Published.h"
#include "platform/controls/Forms.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

bool IdentChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Where the class name of "object Name: TClass" at the start of the text (after a byte-order mark
// and white space) lies; empty when the text does not begin so.
struct TSpan {
  std::size_t At = 0, Size = 0;
};
TSpan DeclaredClass(std::string_view text) {
  std::size_t i = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  auto blanks = [&] {
    while (i < text.size() &&
           (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
      ++i;
  };
  auto word = [&] {
    const std::size_t start = i;
    while (i < text.size() && IdentChar(text[i])) ++i;
    return text.substr(start, i - start);
  };
  blanks();
  if (!lyth::SameText(std::string(word()), "object")) return {};
  blanks();
  word();
  blanks();
  if (i >= text.size() || text[i] != ':') return {};
  ++i;
  blanks();
  const std::size_t at = i;
  return {at, word().size()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lyth::SetBackend(std::make_unique<lyth::THeadlessBackend>());
  lyth::RegisterMainForm();    // every Lyth component class and TMainForm
  lyth::TForm probe(nullptr);  // and the platform's control classes
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  std::string text(reinterpret_cast<const char*>(Data), Size);
  lyth::TComponent holder(nullptr);  // owns the root and frees it with everything it owns
  lyth::TForm* root = nullptr;
  const TSpan name = DeclaredClass(text);
  if (const lyth::TClassInfo* cls = lyth::FindClass(text.substr(name.At, name.Size));
      cls && cls->CanCreate())
    root = dynamic_cast<lyth::TForm*>(cls->CreateComponent(holder));
  if (!root) {
    root = new lyth::TForm(&holder);
    if (name.Size) text.replace(name.At, name.Size, "TForm");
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
