// Published properties of the control framework's classes.
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Actions.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/SizeConstraints.h"

namespace lyth {

namespace {

// Describes the control framework's classes, their properties and their enum names in tables that
// can be looked up by text. Two stores are filled: the registry, which RegisterControlClasses
// fills through RegisterAll on its first call, and a private catalogue of properties that a class
// has only once it publishes them. PublishPlatformProperties links the two by copying chosen
// catalogue entries into a class's own description. Both stores are built inside function-local
// statics, so the work is done on first use and is not repeated after it succeeds.
constexpr TIdentMapEntry kCursors[] = {
    {"crDefault", crDefault},
    {"crNone", crNone},
    {"crArrow", crArrow},
    {"crCross", crCross},
    {"crIBeam", crIBeam},
    {"crSize", crSize},
    {"crSizeNESW", crSizeNESW},
    {"crSizeNS", crSizeNS},
    {"crSizeNWSE", crSizeNWSE},
    {"crSizeWE", crSizeWE},
    {"crUpArrow", crUpArrow},
    {"crHourGlass", crHourGlass},
    {"crDrag", crDrag},
    {"crNoDrop", crNoDrop},
    {"crHSplit", crHSplit},
    {"crVSplit", crVSplit},
    {"crMultiDrag", crMultiDrag},
    {"crSQLWait", crSQLWait},
    {"crNo", crNo},
    {"crAppStart", crAppStart},
    {"crHelp", crHelp},
    {"crHandPoint", crHandPoint},
    {"crSizeAll", crSizeAll},
};
// Pairs the cursor table with the type name "TCursor". Cursor, DragCursor and CursorIdents() all
// use this one object, so a cursor added to the table reaches all three.
const TIdentMap kCursorIdents{kCursors, "TCursor"};

// The properties every control class may republish, by the class that has them. They are kept
// out of the registry: a class publishes them with Publish().
struct TCatalogue {
  // These descriptions are separate objects from the ones RegisterAll creates under the same class
  // names. A property added here does not appear on the registered class, and one added there
  // cannot be found here.
  TClassInfo Control{"TControl", typeid(TControl), typeid(TComponent), nullptr};
  TClassInfo WinControl{"TWinControl", typeid(TWinControl), typeid(TControl), nullptr};
  TClassInfo Panel{"TCustomPanel", typeid(TCustomPanel), typeid(TCustomControl), nullptr};

  // The three descriptions are complete before this body runs, because member initialisers come
  // first; the builders then only append properties to them.
  TCatalogue() {
    // Left, Top, Width, Height, Cursor, Hint, ShowHint and Visible are absent because RegisterAll
    // puts them on TControl itself, where derived classes get them without publishing.
    TClassBuilder<TControl>(Control)
        .Property("Action", &TControl::Action, &TControl::SetAction)
        .Property("Align", &TControl::Align, &TControl::SetAlign)
        .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors)
        .Property("Constraints", &TControl::Constraints, &TControl::SetConstraints)
        .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, kCursorIdents)
        .Property("DragKind", &TControl::DragKind, &TControl::SetDragKind)
        .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode)
        .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled)
        .Property("HelpContext", &TControl::HelpContext, &TControl::SetHelpContext)
        .Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint)
        .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
        .Property("OnCanResize", &TControl::OnCanResize)
        .Property("OnClick", &TControl::OnClick)
        .Property("OnConstrainedResize", &TControl::OnConstrainedResize)
        .Property("OnContextPopup", &TControl::OnContextPopup)
        .Property("OnDblClick", &TControl::OnDblClick)
        .Property("OnDragDrop", &TControl::OnDragDrop)
        .Property("OnDragOver", &TControl::OnDragOver)
        .Property("OnEndDock", &TControl::OnEndDock)
        .Property("OnEndDrag", &TControl::OnEndDrag)
        .Property("OnMouseDown", &TControl::OnMouseDown)
        .Property("OnMouseMove", &TControl::OnMouseMove)
        .Property("OnMouseUp", &TControl::OnMouseUp)
        .Property("OnResize", &TControl::OnResize)
        .Property("OnStartDock", &TControl::OnStartDock)
        .Property("OnStartDrag", &TControl::OnStartDrag);
    // Searched only for windowed classes, so a property that needs a window belongs here and not
    // in the TControl list above.
    TClassBuilder<TWinControl>(WinControl)
        .Property("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite)
        .Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
        .Property("UseDockManager", &TWinControl::UseDockManager, &TWinControl::SetUseDockManager)
        .Property("OnDockDrop", &TWinControl::OnDockDrop)
        .Property("OnDockOver", &TWinControl::OnDockOver)
        .Property("OnEnter", &TWinControl::OnEnter)
        .Property("OnExit", &TWinControl::OnExit)
        .Property("OnGetSiteInfo", &TWinControl::OnGetSiteInfo)
        .Property("OnKeyDown", &TWinControl::OnKeyDown)
        .Property("OnKeyPress", &TWinControl::OnKeyPress)
        .Property("OnKeyUp", &TWinControl::OnKeyUp)
        .Property("OnUnDock", &TWinControl::OnUnDock);
    // Searched only when the caller says the class is a panel. A name listed here and also in an
    // earlier table would be taken from the earlier one.
    TClassBuilder<TCustomPanel>(Panel)
        .Property("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint)
        .Property("Locked", &TCustomPanel::Locked, &TCustomPanel::SetLocked);
  }
};

// The catalogue lives until the program ends and is const, so pointers that FindIn returns into
// its descriptions are not invalidated by later publishing.
const TCatalogue& Catalogue() {
  static const TCatalogue catalogue;  // built once, never changed
  return catalogue;
}

// Scans the description's own properties in order and returns the first match, or null when there
// is none. Base classes are not followed, which is why PublishPlatformProperties has to try the
// control, window and panel tables one after another. Names are compared with SameText rather than
// ==, so the entry's spelling need not be the one asked for.
const TPropInfo* FindIn(const TClassInfo& Info, std::string_view Name) {
  for (const TPropInfo& p : Info.OwnProperties())
    if (SameText(p.Name, Name)) return &p;
  return nullptr;
}

// Enums are registered first, then classes with each base ahead of the classes derived from it,
// for example TControl, TWinControl, TCustomControl and then TCustomPanel. Keep a new class below
// its base. This must run through RegisterControlClasses, which guards against a second run.
void RegisterAll() {
  RegisterEnum<TAlign>("TAlign", {{"alNone", alNone},
                                  {"alTop", alTop},
                                  {"alBottom", alBottom},
                                  {"alLeft", alLeft},
                                  {"alRight", alRight},
                                  {"alClient", alClient}});
  RegisterEnum<TAnchorKind>(
      "TAnchorKind",
      {{"akLeft", akLeft}, {"akTop", akTop}, {"akRight", akRight}, {"akBottom", akBottom}});
  RegisterEnum<TDragMode>("TDragMode", {{"dmManual", dmManual}, {"dmAutomatic", dmAutomatic}});
  RegisterEnum<TDragKind>("TDragKind", {{"dkDrag", dkDrag}, {"dkDock", dkDock}});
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

  RegisterClass<TSizeConstraints, TPersistent>("TSizeConstraints")
      .Property("MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight)
      .Property("MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth)
      .Property("MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight)
      .Property("MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth);
  // OnExecute is declared on the base action, so TAction below lists only what it adds.
  RegisterClass<TBasicAction, TComponent>("TBasicAction")
      .Property("OnExecute", &TBasicAction::OnExecute);
  RegisterClass<TAction, TBasicAction>("TAction")
      .Property("Caption", &TAction::Caption, &TAction::SetCaption)
      .Property("Checked", &TAction::Checked, &TAction::SetChecked)
      .Property("Enabled", &TAction::Enabled, &TAction::SetEnabled)
      .Property("Hint", &TAction::Hint, &TAction::SetHint)
      .Property("Visible", &TAction::Visible, &TAction::SetVisible);
  RegisterClass<TActionList, TComponent>("TActionList");
  RegisterClass<TMenuItem, TComponent>("TMenuItem")
      .Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
      .Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
      .Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
      .Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
      .Property("OnClick", &TMenuItem::OnClick);
  RegisterClass<TPopupMenu, TComponent>("TPopupMenu").Property("OnPopup", &TPopupMenu::OnPopup);

  // Only the properties that every control has without publishing go here. Moving one in from the
  // catalogue would give it to all derived classes, including those that do not list it.
  RegisterClass<TControl, TComponent>("TControl")
      .Property("Left", &TControl::Left, &TControl::SetLeft)
      .Property("Top", &TControl::Top, &TControl::SetTop)
      .Property("Width", &TControl::Width, &TControl::SetWidth)
      .Property("Height", &TControl::Height, &TControl::SetHeight)
      .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, kCursorIdents)
      .Property("Hint", &TControl::Hint, &TControl::SetHint)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible);
  // Derives from TControl directly and not from TWinControl, so the window properties in the
  // catalogue do not apply to it.
  RegisterClass<TGraphicControl, TControl>("TGraphicControl");
  // Registered with no properties of its own: DockSite, TabStop, the key events and the rest stay
  // in the catalogue until a derived class names them.
  RegisterClass<TWinControl, TControl>("TWinControl");
  RegisterClass<TCustomControl, TWinControl>("TCustomControl");
  // The platform panel publishes what the textured panel republishes.
  Publish(RegisterClass<TCustomPanel, TCustomControl>("TCustomPanel"),
          {"HelpContext",    "Align",       "Anchors",       "Constraints",
           "DockSite",       "DragCursor",  "DragKind",      "DragMode",
           "Enabled",        "FullRepaint", "Locked",        "PopupMenu",
           "UseDockManager", "OnCanResize", "OnClick",       "OnConstrainedResize",
           "OnContextPopup", "OnDblClick",  "OnDockDrop",    "OnDockOver",
           "OnDragDrop",     "OnDragOver",  "OnEndDock",     "OnEndDrag",
           "OnEnter",        "OnExit",      "OnGetSiteInfo", "OnMouseDown",
           "OnMouseMove",    "OnMouseUp",   "OnResize",      "OnStartDock",
           "OnStartDrag",    "OnUnDock"});
  RegisterClass<THintWindow, TCustomControl>("THintWindow");
  // The listed names come from the control and window tables of the catalogue. The Property calls
  // chained after the list add what belongs to the form itself, and these are written out in full
  // because the catalogue has no entry for them. Color takes ColorIdents() as its name map, in the
  // way Cursor takes the cursor map.
  Publish(RegisterClass<TForm, TCustomControl>("TForm"), {"Action",         "Align",
                                                          "Anchors",        "Constraints",
                                                          "DockSite",       "DragKind",
                                                          "DragMode",       "Enabled",
                                                          "HelpContext",    "PopupMenu",
                                                          "UseDockManager", "OnCanResize",
                                                          "OnClick",        "OnConstrainedResize",
                                                          "OnContextPopup", "OnDblClick",
                                                          "OnDockDrop",     "OnDockOver",
                                                          "OnDragDrop",     "OnDragOver",
                                                          "OnEndDock",      "OnGetSiteInfo",
                                                          "OnKeyDown",      "OnKeyPress",
                                                          "OnKeyUp",        "OnMouseDown",
                                                          "OnMouseMove",    "OnMouseUp",
                                                          "OnResize",       "OnStartDock",
                                                          "OnUnDock"})
      .Property("ActiveControl", &TForm::ActiveControl, &TForm::SetActiveControl)
      .Property("ClientWidth", &TForm::ClientWidth, &TForm::SetClientWidth)
      .Property("ClientHeight", &TForm::ClientHeight, &TForm::SetClientHeight)
      .Property("BorderStyle", &TForm::BorderStyle, &TForm::SetBorderStyle)
      .Property("Caption", &TForm::Caption, &TForm::SetCaption)
      .Property("Color", &TForm::Color, &TForm::SetColor, ColorIdents())
      .Property("Font", &TForm::Font, &TForm::SetFont)
      .Property("KeyPreview", &TForm::KeyPreview, &TForm::SetKeyPreview)
      .Property("Position", &TForm::Position, &TForm::SetPosition)
      .Property("OldCreateOrder", &TForm::OldCreateOrder)
      .Property("PixelsPerInch", &TForm::PixelsPerInch, &TForm::SetPixelsPerInch)
      .Property("Scaled", &TForm::Scaled, &TForm::SetScaled)
      .Property("TextHeight", &TForm::TextHeight)
      .Property("OnCreate", &TForm::OnCreate);
}

}  // namespace

// Gives code outside this file the same map that the cursor properties use. The reference is to an
// object of static lifetime, so callers may keep it.
const TIdentMap& CursorIdents() {
  return kCursorIdents;
}

// Adds the named catalogue properties to Info. Windowed and Panel choose which tables are searched
// beyond the control one, and they are independent: Panel without Windowed skips the window table.
// An unknown name throws, and names handled before it stay added to Info.
void PublishPlatformProperties(TClassInfo& Info, bool Windowed, bool Panel,
                               std::initializer_list<std::string_view> Names) {
  const TCatalogue& catalogue = Catalogue();
  for (std::string_view name : Names) {
    // This test has to come before the lookup. "Width", for instance, is registered on TControl
    // but is not in the catalogue, so without the skip a class that lists it would end in the
    // throw below.
    if (Info.FindProperty(name)) continue;  // every control publishes it, or a base does
    const TPropInfo* prop = FindIn(catalogue.Control, name);
    // With Windowed true, "DockSite" misses in the control table and is found here; with Windowed
    // and Panel both false it stays null and is reported as an error.
    if (!prop && Windowed) prop = FindIn(catalogue.WinControl, name);
    if (!prop && Panel) prop = FindIn(catalogue.Panel, name);
    if (!prop)
      throw EPlatformError("the platform has no property " + std::string(name) + " for " +
                           Info.Name() + " to publish");
    // The catalogue entry is shared by every class that publishes it, so a copy is changed, not
    // the entry. The copy takes the spelling the caller used, which may differ from the
    // catalogue's.
    TPropInfo copy = *prop;
    copy.Name = std::string(name);
    Info.AddProperty(std::move(copy));
  }
}

// Registers the classes once; every control's constructor makes sure of it.
void RegisterControlClasses() {
  // The comma expression runs RegisterAll and then yields true, and the language runs a local
  // static's initialiser once even when threads arrive together. If RegisterAll throws, the static
  // stays uninitialised and the next call starts again from the first enum. RegisterAll must not
  // create a control, since the constructor would re-enter this function while the static is still
  // being initialised, which is undefined behaviour.
  static const bool registered = (RegisterAll(), true);
  (void)registered;
}

}  // namespace lyth
