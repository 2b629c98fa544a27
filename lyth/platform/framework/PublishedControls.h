/// @file
/// Republishing the platform's control properties. TControl publishes what every control has
/// (Left, Top, Width, Height, Cursor, Hint, ShowHint, Visible); the rest (Action, Align, Anchors,
/// Constraints, the drag, dock, focus and key settings and events ...) a class publishes by name:
///
///   Publish(RegisterClass<TLythButton, TGraphicControl>("TLythButton"),
///           {"Action", "Anchors", "Constraints", "OnClick"})
///       .Property("AutoSize", ...);
///
/// A property is published under the spelling given (the loader matches names regardless of
/// case); one that a registered base already publishes is left as it is.
#pragma once

#include <initializer_list>
#include <string_view>
#include <type_traits>

#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/CustomPanel.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

/// Registers the platform's control classes (TControl, TWinControl, TCustomPanel, TForm, the
/// menus and actions ...) with their published properties; the first call registers, further
/// calls do nothing. Every control's constructor calls it, and a component's registration calls it
/// before registering a class derived from them.
void RegisterControlClasses();

/// Raises EPlatformError for a name that the class's platform ancestors do not have.
void PublishPlatformProperties(TClassInfo& Info, bool Windowed, bool Panel,
                               std::initializer_list<std::string_view> Names);

/// Publishes the named platform properties (Align, Hint, OnClick ...) that T inherits from
/// TControl, TWinControl or TCustomPanel, in the order given; raises EPlatformError for a name
/// they do not have. Returns the builder for further properties.
template <typename T>
TClassBuilder<T> Publish(TClassBuilder<T> Builder, std::initializer_list<std::string_view> Names) {
  static_assert(std::is_base_of_v<TControl, T>);
  PublishPlatformProperties(Builder.Info(), std::is_base_of_v<TWinControl, T>,
                            std::is_base_of_v<TCustomPanel, T>, Names);
  return Builder;
}

/// The cr* cursor names, for cursor properties.
const TIdentMap& CursorIdents();

}  // namespace lyth
