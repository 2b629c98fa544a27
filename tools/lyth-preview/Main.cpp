// lyth-preview: a form file as the running program shows it, for people designing forms with
// the Lyth components.
//
//   lyth-preview FORM-FILE -o OUT.png [--click NAME]... [--hover NAME] [--zoom N] [--size WxH]
//   lyth-preview --watch FORM-FILE
//   lyth-preview --classes     the registered classes as the markdown of docs/forms.md
//   lyth-preview --version
//
// Exit status: 0 done, 1 the form (or the picture) cannot be made, 2 a bad command line.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Version.h"
#include "lyth/platform/components/FormReader.h"
#include "tools/lyth-preview/ClassTable.h"
#include "tools/lyth-preview/FormSource.h"
#include "tools/lyth-preview/Options.h"
#include "tools/lyth-preview/Render.h"
#include "tools/lyth-preview/Watch.h"

using namespace lyth;
using namespace lyth::preview;

namespace {

int Usage(const std::string& Reason) {
  std::cerr << "lyth-preview: " << Reason << "; " << UsageLine() << "\n";
  return 2;
}

int Render(const TPreviewOptions& Options) {
  RenderForm(Options, std::cerr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  TPreviewOptions options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const EUsageError& e) {
    return Usage(e.what());
  }
  if (options.Help) {
    std::cout << UsageLine() << "\n";
    return 0;
  }
  if (options.Classes) {
    try {
      WriteClassTable(std::cout);
    } catch (const EPlatformError& e) {
      std::cerr << "lyth-preview: " << e.what() << "\n";
      return 1;
    }
    return 0;
  }
  if (options.Version) {
    std::cout << "lyth-preview (Lyth Pack) " LYTH_VERSION_STRING "\n";
    return 0;
  }
  std::error_code error;
  if (!std::filesystem::is_regular_file(options.FormFile, error))
    return Usage("no form file " + options.FormFile);
  try {
    return options.Watch ? Watch(options.FormFile, options.PicturesOutsideFolder, std::cerr)
                         : Render(options);
  } catch (const EPlatformError& e) {
    std::cerr << (dynamic_cast<const EFormError*>(&e) ? "" : "lyth-preview: ") << DescribeError(e)
              << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    // The pixel budget keeps the pictures within its limit; a lower limit on the process's
    // memory (ulimit -v) can still be reached first.
    std::cerr << "lyth-preview: out of memory\n";
    return 1;
  }
}
