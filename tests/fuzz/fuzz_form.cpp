// Fuzz target: any form text either loads or raises a platform error naming the place, and a
// failed load leaves nothing behind. Every class of the platform and of the Lyth components is
// registered, and the root is a form: of the class the text names when that is a registered form
// class (the demo's TMainForm, TForm); otherwise a plain TForm, read as if the text named TForm
// (the test forms' own classes are not registered here), so that texts reach the nested
// components and their property writers. Windows are made on the headless backend.
//
// The text is read as the file fuzz.lfm of a folder of pictures of every kind, made in a scratch
// folder of the target's own when it starts (removed at exit): a picture, the same picture under
// a second name and through a symbolic link, an empty file, a file that is no picture, a file
// past the picture limit (sparse), a folder, a FIFO, a socket, a dangling link, a link leading
// out of the folder and a picture outside it. References may leave the folder when the text's
// length is odd. The pixel budget is lowered to 64 MiB, so that a text of a few large controls
// reaches its end; a form that loads is shown and painted, and every input gives back all of the
// budget it took.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "demo/Main.h"
#include "lyth/controls/LythComponents.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/PixelBudget.h"
#include "lyth/platform/components/Component.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "lyth/platform/text/FontEngine.h"

namespace {

namespace fs = std::filesystem;

// The scratch folder, set once before the first input; the form's folder is its "form" folder.
std::string& ScratchFolderRef() {
  static std::string folder;
  return folder;
}

void RemoveScratch() {
  std::error_code ignored;
  if (!ScratchFolderRef().empty()) fs::remove_all(ScratchFolderRef(), ignored);
}

void Need(bool Ok, const char* What) {
  if (Ok) return;
  std::fprintf(stderr, "fuzz_form: cannot make %s in the scratch folder\n", What);
  std::abort();
}

void MakePictureFolder() {
  char name[] = "/tmp/lyth-fuzz-form.XXXXXX";
  Need(::mkdtemp(name) != nullptr, "the folder");
  ScratchFolderRef() = name;
  std::atexit(RemoveScratch);
  const std::string dir = std::string(name) + "/form/";
  fs::create_directories(dir + "sub");
  fs::create_directories(dir + "adir.bmp");
  lyth::TBitmap picture;
  picture.SetSize(5, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5 * 3; ++x) picture.ScanLine(y)[x] = lyth::Byte(x * 17 + y * 40);
  picture.SaveToFile(dir + "tex.bmp");
  picture.SaveToFile(dir + "sub/tex.bmp");
  picture.SetPixelFormat(lyth::pf8bit);
  picture.SaveToFile(dir + "pal.bmp");
  picture.SetPixelFormat(lyth::pf24bit);
  picture.SaveToFile(std::string(name) + "/outside.bmp");
  Need(::link((dir + "tex.bmp").c_str(), (dir + "same.bmp").c_str()) == 0, "a hard link");
  fs::create_symlink("tex.bmp", dir + "link.bmp");
  fs::create_symlink("../outside.bmp", dir + "out.bmp");
  fs::create_symlink("missing.bmp", dir + "dangling.bmp");
  std::ofstream(dir + "empty.bmp").flush();
  std::ofstream(dir + "junk.bmp") << "BM not a picture";
  {
    std::ofstream(dir + "huge.bmp").flush();
    fs::resize_file(dir + "huge.bmp", std::uintmax_t(300) << 20);  // sparse: no disk taken
  }
  Need(::mkfifo((dir + "fifo.bmp").c_str(), 0600) == 0, "a FIFO");
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = dir + "sock.bmp";
  Need(s >= 0 && socketPath.size() < sizeof address.sun_path, "a socket");
  socketPath.copy(address.sun_path, socketPath.size());
  Need(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "a socket");
  ::close(s);  // the socket file stays
}

}  // namespace

// The text engine reads fontconfig's configuration and matches a form's fonts on a thread of its
// own, while inputs run: libFuzzer's leak check after an input, which counts the allocations made
// meanwhile, then meets fontconfig's patterns on their way from that thread into the engine and
// its parser's leftovers, and calls them leaks (each input alone, and every test under the
// sanitizers, ends without any). What fontconfig allocates is left out of the check; everything
// the pack allocates itself stays in it.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lyth::SetBackend(std::make_unique<lyth::THeadlessBackend>());
  lyth::RegisterLythComponents();
  lyth::RegisterMainForm();    // the demo's TMainForm
  lyth::TForm probe(nullptr);  // and the platform's control classes
  lyth::TPixelBudget::Instance().SetLimit(std::uint64_t(64) << 20);
  MakePictureFolder();
  // The text engine sets fontconfig up on a thread of its own: done before the first input, so
  // that no input's leak check meets it half way.
  lyth::TFontEngine::Instance().Measure({"Arial", -12, {}}, "x");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::uint64_t heldBefore = lyth::TPixelBudget::Instance().Used();
  std::string text(reinterpret_cast<const char*>(Data), Size);
  const std::string formFile = ScratchFolderRef() + "/form/fuzz.lfm";
  {
    lyth::TComponent holder(nullptr);  // owns the root and frees it with everything it owns
    lyth::TForm* root = nullptr;
    const lyth::TFormRootClass name = lyth::FindFormRootClass(text);
    if (const lyth::TClassInfo* cls = lyth::FindClass(name.Name); cls && cls->CanCreate())
      root = dynamic_cast<lyth::TForm*>(cls->CreateComponent(holder));
    if (!root) {
      root = new lyth::TForm(&holder);
      if (!name.Name.empty()) text.replace(name.Offset, name.Name.size(), "TForm");
    }
    const lyth::TFormPictureRules rules{formFile, Size % 2 == 1, nullptr};
    lyth::TFormReadOptions options;
    options.Pictures = &rules;
    bool loaded = true;
    try {
      lyth::ReadForm(root, text, formFile, options);
    } catch (const lyth::EPlatformError&) {
      loaded = false;
      if (root->ComponentCount() != 0) {
        std::fprintf(stderr, "fuzz_form: a failed load left %d components\n",
                     root->ComponentCount());
        std::abort();
      }
    }
    // What was read must show and paint within what its sizes took from the budget: an error
    // here escapes and ends the run.
    if (loaded) {
      root->Show();
      lyth::Application->RunUntilIdle();
    }
  }
  if (lyth::TPixelBudget::Instance().Used() != heldBefore) {
    std::fprintf(stderr, "fuzz_form: the input kept %lld bytes of the pixel budget\n",
                 static_cast<long long>(lyth::TPixelBudget::Instance().Used() - heldBefore));
    std::abort();
  }
  return 0;
}
