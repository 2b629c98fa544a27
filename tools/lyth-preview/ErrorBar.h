// The band lyth-preview --watch lays over the foot of the form while its file cannot be shown:
// the error in white on dark red, wrapped to the band's width.
#pragma once

#include <string>
#include <vector>

#include "lyth/platform/framework/WinControl.h"

namespace lyth::preview {

class TErrorBar : public TCustomControl {
 public:
  // Owned by AOwner (the application); hidden until ShowError.
  explicit TErrorBar(TComponent* AOwner);

  // Shows Message in a band Width pixels wide whose left bottom corner is at (Left, Bottom), in
  // screen pixels; the band is as high as the wrapped lines need.
  void ShowError(const std::string& Message, int Left, int Bottom, int Width);

  void Paint() override;

 protected:
  // A topmost tool pop-up without a frame.
  void CreateParams(TCreateParams& Params) override;

 private:
  void SetUpFont(TCanvas& Canvas);
  std::vector<std::string> Wrap(const std::string& Message, int Width);

  std::vector<std::string> lines_;
};

}  // namespace lyth::preview
