#include "tools/lyth-preview/FormClasses.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "demo/Main.h"
#include "lyth/controls/LythComponents.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth::preview {

namespace {

struct TFormClass {
  const char* Name;
  TForm* (*Create)();
};

TForm* CreatePlainForm() {
  TForm* form = nullptr;
  Application->CreateForm(form);
  return form;
}

TForm* CreateMainForm() {
  Application->CreateForm(MainForm);
  return MainForm;
}

constexpr TFormClass kFormClasses[] = {{"TForm", &CreatePlainForm}, {"TMainForm", &CreateMainForm}};

const TFormClass* FindFormClass(std::string_view Name) {
  for (const TFormClass& c : kFormClasses)
    if (SameText(Name, c.Name)) return &c;
  return nullptr;
}

std::string KnownClasses() {
  std::string s;
  for (const TFormClass& c : kFormClasses) s += std::string(s.empty() ? "" : ", ") + c.Name;
  return s;
}

// Installs a text as the program's form resource of a class for the time of one CreateForm, and
// puts back what was there before (the demo's embedded form, or an empty text).
class TFormResourceScope {
 public:
  TFormResourceScope(const char* ClassName, const TFormSource& Source) : name_(ClassName) {
    if (const TResource* old = FindResource("FORM", ClassName)) {
      had_ = true;
      name_ = old->Name;
      old_ = *old;  // with its embedded pictures
    }
    const std::string& text = Source.Text();
    RegisterResource({ClassName, "FORM", reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), Source.Path().c_str(), Source.PicturesOutsideFolder()});
  }
  ~TFormResourceScope() {
    static const unsigned char kEmpty[1] = {0};
    TResource back = had_ ? old_ : TResource{nullptr, "FORM", kEmpty, 0};
    back.Name = name_.c_str();
    back.Type = "FORM";
    RegisterResource(back);
  }
  TFormResourceScope(const TFormResourceScope&) = delete;
  TFormResourceScope& operator=(const TFormResourceScope&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  TResource old_{};
};

const TFormClass& FormClassOf(const TFormSource& Source) {
  const std::string& name = Source.RootClass().empty() ? "TForm" : Source.RootClass();
  if (const TFormClass* cls = FindFormClass(name)) return *cls;
  // TFormSource shows a class it does not know as a TForm: this is a registered class of
  // another kind (a component) or a form class of a program of its own.
  throw EFormError(Source.Path(), Source.RootClassPos(),
                   name + " is not a form class lyth-preview can show (it shows " + KnownClasses() +
                       ", and a class it does not know as a TForm)");
}

}  // namespace

void RegisterPreviewClasses() {
  RegisterLythComponents();
  RegisterMainForm();  // the demo's form
}

TForm* CreatePreviewForm(const TFormSource& Source) {
  RegisterPreviewClasses();
  const TFormClass& cls = FormClassOf(Source);
  try {
    TFormResourceScope resource(cls.Name, Source);
    return cls.Create();
  } catch (const EFormError& e) {
    // The reader names the resource; the designer wants the file.
    throw EFormError(Source.Path(), {e.Line(), e.Column()}, e.Reason());
  }
}

void CheckPreviewForm(const TFormSource& Source, std::vector<std::string>* Pictures) {
  RegisterPreviewClasses();
  const TClassInfo* info = FindClass(FormClassOf(Source).Name);
  // Made by its class's constructor with the application as owner, as CreateForm makes it, then
  // taken out of the application's hands.
  TComponent* made = info->CreateComponent(*Application);
  const std::unique_ptr<TComponent> scratch = Application->RemoveComponent(made);
  const TFormPictureRules rules = Source.PictureRules(Pictures);
  TFormReadOptions options;
  options.Pictures = &rules;
  ReadForm(scratch.get(), Source.Text(), Source.Path(), options);
}

void ForgetPreviewForms() {
  MainForm = nullptr;
}

}  // namespace lyth::preview
