// A program that reads a form file at run time, as a program of the pack's users may: the text
// read whole, ReadForm with the rules for its pictures, the form shown headlessly. Any failure is
// one line on standard error and status 1.
//
//   run_time_form FORM-FILE [--allow-outside-pictures]
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "lyth/controls/LythComponents.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"

using namespace lyth;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: run_time_form FORM-FILE [--allow-outside-pictures]\n";
    return 2;
  }
  const std::string file = argv[1];
  try {
    SetBackend(std::make_unique<THeadlessBackend>());
    Application->Initialize();
    RegisterLythComponents();
    std::ifstream in(file, std::ios::binary);
    if (!in) throw EPlatformError("cannot open " + file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TForm* form = nullptr;
    Application->CreateForm(form);
    const TFormPictureRules rules{
        file, argc > 2 && std::string(argv[2]) == "--allow-outside-pictures", nullptr};
    TFormReadOptions options;
    options.Pictures = &rules;
    ReadForm(form, text, file, options);
    form->Show();
    Application->RunUntilIdle();
  } catch (const EPlatformError& e) {
    std::cerr << e.what() << "\n";
    return 1;
  } catch (const std::bad_alloc&) {
    std::cerr << "out of memory\n";
    return 1;
  }
  return 0;
}
