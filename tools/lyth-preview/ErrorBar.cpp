/*
 * Shows an error message as a pop-up band that grows upwards from a given bottom edge. ShowError
 * wraps the message into lines_, sizes the window to fit and asks for a repaint; Paint later draws
 * those stored lines without wrapping again. Measuring and drawing must therefore use the same
 * font, padding and line gap.
 */
#include "tools/lyth-preview/ErrorBar.h"

#include <algorithm>

#include "lyth/platform/framework/Windows.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth::preview {

namespace {

constexpr int kPadding = 6;
constexpr int kLineGap = 2;
const TColor kBandColor = RGB(150, 20, 20);

}  // namespace

TErrorBar::TErrorBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(kBandColor);
}

void TErrorBar::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Replaces the base class's style outright, whereas the extended style keeps its bits and gains
  // two.
  Params.Style = WS_POPUP;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
}

void TErrorBar::SetUpFont(TCanvas& Canvas) {
  Canvas.Font()->SetName("Arial");
  Canvas.Font()->SetHeight(-13);
  Canvas.Font()->SetStyle(TFontStyles{fsBold});
  Canvas.Font()->SetColor(clWhite);
}

// Words onto lines no wider than Width (a word wider than that gets a line of its own).
std::vector<std::string> TErrorBar::Wrap(const std::string& Message, int Width) {
  TCanvas& canvas = *Canvas();
  SetUpFont(canvas);
  std::vector<std::string> lines;
  std::size_t start = 0;
  // With <= an empty message still gives one empty line, as does the end of a message after a
  // final line break.
  while (start <= Message.size()) {
    std::size_t end = Message.find('\n', start);
    if (end == std::string::npos) end = Message.size();
    std::string line;
    for (std::size_t i = start; i < end;) {
      std::size_t next = Message.find(' ', i);
      if (next == std::string::npos || next > end) next = end;
      const std::string word = Message.substr(i, next - i);
      const std::string joined = line.empty() ? word : line + " " + word;
      if (!line.empty() && canvas.TextWidth(joined) > Width) {
        lines.push_back(line);
        line = word;
      } else {
        line = joined;
      }
      // Steps over one space only. A second space gives an empty word, which keeps the gap within
      // a line but vanishes at its start.
      i = next + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

void TErrorBar::ShowError(const std::string& Message, int Left, int Bottom, int Width) {
  lines_ = Wrap(Message, Width - 2 * kPadding);
  // Relies on Wrap having just set the band's font on this canvas.
  const int lineHeight = Canvas()->TextHeight("Ag") + kLineGap;
  // The last line has no gap below it: two lines of height 18 need 12 + 36 - 2 = 46 pixels.
  const int height = 2 * kPadding + int(lines_.size()) * lineHeight - kLineGap;
  SetBounds(Left, Bottom - height, Width, height);
  Show();
  Invalidate();
}

void TErrorBar::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(kBandColor);
  canvas.FillRect(ClientRect());
  SetUpFont(canvas);
  canvas.Brush()->SetStyle(bsClear);
  const int lineHeight = canvas.TextHeight("Ag") + kLineGap;
  for (std::size_t i = 0; i < lines_.size(); ++i)
    canvas.TextOut(kPadding, kPadding + int(i) * lineHeight, lines_[i]);
  // Leaves the shared canvas with a solid brush instead of the clear one used behind the text.
  canvas.Brush()->SetStyle(bsSolid);
}

}  // namespace lyth::preview
