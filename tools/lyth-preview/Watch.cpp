#include "tools/lyth-preview/Watch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/framework/Forms.h"
#include "tools/lyth-preview/ErrorBar.h"
#include "tools/lyth-preview/FileWatcher.h"
#include "tools/lyth-preview/FormClasses.h"
#include "tools/lyth-preview/FormSource.h"

namespace lyth::preview {

namespace {

// The longest the loop waits for input before it looks at the files again.
constexpr int kWaitMs = 50;
// The error band's place when there is no form to lay it over, and its least width.
constexpr int kLonelyLeft = 40;
constexpr int kLonelyTop = 40;
constexpr int kLonelyWidth = 560;
constexpr int kLeastWidth = 320;

class TWatchSession {
 public:
  TWatchSession(const std::string& FormFile, bool PicturesOutsideFolder, std::ostream& Errors)
      : path_(FormFile), outside_(PicturesOutsideFolder), errors_(Errors) {
    SetBackend(CreateDesktopBackend());
    Application->Initialize();
  }
  ~TWatchSession() {
    Application->Reset();
    ForgetPreviewForms();
    SetBackend(nullptr);
  }
  TWatchSession(const TWatchSession&) = delete;
  TWatchSession& operator=(const TWatchSession&) = delete;

  int Run() {
    Load();
    while (!Application->Terminated()) {
      if (!Application->HandlePending()) Backend().DispatchEvents(kWaitMs);
      if (Backend().Broken()) return 1;
      if (watcher_.Changed(0)) Load();
    }
    return 0;
  }

 private:
  // Reads the file again: a form that can be shown replaces the one on the screen; otherwise the
  // last good form stays (made again from its text when only making the form itself failed) and
  // the error shows over its foot.
  void Load() {
    std::vector<std::string> pictures;
    std::unique_ptr<TFormSource> next;
    std::string error;
    try {
      next = std::make_unique<TFormSource>(TFormSource::Read(path_, outside_, &pictures));
    } catch (const EPlatformError& e) {
      error = DescribeError(e);
    }
    if (next) {
      for (const std::string& note : next->Notes()) errors_ << note << "\n";
      // A text the reader refuses never takes the last good form off the screen.
      try {
        CheckPreviewForm(*next, &pictures);
      } catch (const EPlatformError& e) {
        error = DescribeError(e);
      }
    }
    pictures.insert(pictures.begin(), path_);
    watcher_.Watch(pictures);
    if (next) {
      if (error.empty()) {
        if (Show(*next)) {
          good_ = std::move(next);
          errors_ << "lyth-preview: showing " << path_ << "\n";
          return;
        }
        error = error_;
        if (good_) Show(*good_);
      }
    }
    errors_ << error << "\n";
    ShowError(error);
  }

  // Replaces everything on the screen by the form of Source; false (with error_ set and nothing
  // on the screen) when it cannot be made.
  bool Show(const TFormSource& Source) {
    Discard();
    try {
      form_ = CreatePreviewForm(Source);
      form_->Show();
      return true;
    } catch (const EPlatformError& e) {
      error_ = DescribeError(e);
      Discard();
      return false;
    }
  }

  void Discard() {
    Application->Reset();
    ForgetPreviewForms();
    Application->Initialize();
    form_ = nullptr;
    bar_ = nullptr;
  }

  void ShowError(const std::string& Message) {
    if (!bar_) bar_ = new TErrorBar(Application);  // owned by the application
    if (form_ && form_->NativeWindow()) {
      const TRect r = form_->NativeWindow()->Bounds();
      bar_->ShowError(Message, r.Left, r.Bottom, std::max(r.Width(), kLeastWidth));
    } else {
      bar_->ShowError(Message, kLonelyLeft, kLonelyTop + 120, kLonelyWidth);
    }
  }

  std::string path_;
  bool outside_;
  std::ostream& errors_;
  TFileWatcher watcher_;
  std::unique_ptr<TFormSource> good_;  // the text of the last form shown
  TForm* form_ = nullptr;              // owned by the application
  TErrorBar* bar_ = nullptr;           // owned by the application
  std::string error_;
};

}  // namespace

int Watch(const std::string& FormFile, bool PicturesOutsideFolder, std::ostream& Errors) {
  TWatchSession session(FormFile, PicturesOutsideFolder, Errors);
  return session.Run();
}

}  // namespace lyth::preview
