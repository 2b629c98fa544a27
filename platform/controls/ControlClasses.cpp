// Published properties of the control framework's classes.
#include "platform/components/Published.h"
#include "platform/controls/CustomPanel.h"
#include "platform/controls/Forms.h"

namespace lyth {

namespace {

// Cursor names with their values, handed to TControl's Cursor property below; the enumerations in
// RegisterAll are registered by type instead.
constexpr TIdentMapEntry kCursors[] = {
    {"crDefault", crDefault},     {"crNone", crNone},   {"crArrow", crArrow},
    {"crCross", crCross},         {"crIBeam", crIBeam}, {"crSizeAll", crSizeAll},
    {"crHandPoint", crHandPoint},
};
const TIdentMap kCursorIdents{kCursors};

// Enumerations come first, then the classes, each base ahead of the classes derived from it:
// TControl, TWinControl, TCustomControl, then the panel, hint window and form. A new class goes
// after its base to keep that order.
void RegisterAll() {
  // Names are paired with their constants by hand, so a value added to the enumeration has no name
  // until it gets an entry here.
  RegisterEnum<TAlign>("TAlign", {{"alNone", alNone},
                                  {"alTop", alTop},
                                  {"alBottom", alBottom},
                                  {"alLeft", alLeft},
                                  {"alRight", alRight},
                                  {"alClient", alClient}});
  // No property registered here has this type; BevelInner and BevelOuter do, and TCustomPanel
  // below is registered without them.
  RegisterEnum<TBevelCut>(
      "TBevelCut",
      {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}, {"bvSpace", bvSpace}});
  RegisterEnum<TFormBorderStyle>("TFormBorderStyle", {{"bsNone", bsNone},
                                                      {"bsSingle", bsSingle},
                                                      {"bsSizeable", bsSizeable},
                                                      {"bsDialog", bsDialog},
                                                      {"bsToolWindow", bsToolWindow},
                                                      {"bsSizeToolWin", bsSizeToolWin}});
  RegisterEnum<TPosition>("TPosition", {{"poDesigned", poDesigned},
                                        {"poDefault", poDefault},
                                        {"poDefaultPosOnly", poDefaultPosOnly},
                                        {"poDefaultSizeOnly", poDefaultSizeOnly},
                                        {"poScreenCenter", poScreenCenter},
                                        {"poDesktopCenter", poDesktopCenter},
                                        {"poMainFormCenter", poMainFormCenter},
                                        {"poOwnerFormCenter", poOwnerFormCenter}});

  // Ordinary properties pass a getter and a setter, so a write goes through the setter; the events
  // pass a single member. Derived classes list just what they add.
  RegisterClass<TControl, TComponent>("TControl")
      .Property("Left", &TControl::Left, &TControl::SetLeft)
      .Property("Top", &TControl::Top, &TControl::SetTop)
      .Property("Width", &TControl::Width, &TControl::SetWidth)
      .Property("Height", &TControl::Height, &TControl::SetHeight)
      .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, kCursorIdents)
      .Property("Hint", &TControl::Hint, &TControl::SetHint)
      .Property("Align", &TControl::Align, &TControl::SetAlign)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
      .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible)
      .Property("OnClick", &TControl::OnClick)
      .Property("OnDblClick", &TControl::OnDblClick)
      .Property("OnResize", &TControl::OnResize);
  RegisterClass<TGraphicControl, TControl>("TGraphicControl");
  RegisterClass<TWinControl, TControl>("TWinControl")
      .Property("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager);
  RegisterClass<TCustomControl, TWinControl>("TCustomControl");
  RegisterClass<TCustomPanel, TCustomControl>("TCustomPanel");
  RegisterClass<THintWindow, TCustomControl>("THintWindow");
  // SetBorderStyle puts the client size back after changing the frame, so ClientWidth and
  // ClientHeight hold whether they are set before or after BorderStyle.
  RegisterClass<TForm, TCustomControl>("TForm")
      .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth)
      .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight)
      .Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle)
      .Property("Caption", &TForm::Caption, &TForm::SetCaption)
      .Property("Color", &TForm::Color, &TForm::SetColor, ColorIdents())
      .Property("Font", &TForm::Font, &TForm::SetFont)
      .Property("Position", &TForm::Position, &TForm::SetPosition)
      .Property("OldCreateOrder", &TForm::OldCreateOrder)
      .Property("PixelsPerInch", &TForm::PixelsPerInch)
      .Property("TextHeight", &TForm::TextHeight)
      .Property("OnCreate", &TForm::OnCreate);
}

}  // namespace

// Registers the classes once; every control's constructor makes sure of it.
void RegisterControlClasses() {
  // RegisterAll returns void, so the comma operator supplies the true that initialises the static.
  // The language runs this on the first call, makes other threads wait for it, and tries again on
  // the next call if it throws. RegisterAll must not construct a control: that would re-enter this
  // initialisation, which is undefined behaviour.
  static const bool registered = (RegisterAll(), true);
  (void)registered;
}

}  // namespace lyth
