/// @file
/// Resources embedded in the program by the build: bitmaps and form resources, found by name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "lyth/platform/base/Errors.h"

namespace lyth {

/// One resource the build embedded in the program: bytes of a type and a name. The strings and
/// the bytes are static data of the program.
struct TResource {
  const char* Name;           ///< as given at build time
  const char* Type;           ///< "BITMAP", "FORM", ...
  const unsigned char* Data;  ///< the resource's bytes (not owned, never freed)
  std::size_t Size;           ///< bytes at Data
  /// A form text made at run time from a file (lyth-preview): its picture references `{@file}`
  /// are read relative to this file, within its folder unless PicturesOutsideFolder. Resources
  /// the build embeds carry their pictures spliced in and leave it null.
  const char* FormFile = nullptr;
  bool PicturesOutsideFolder = false;  ///< pictures of FormFile may come from anywhere
};

/// Adds a resource to the program's table; called by the code the build generates.
void RegisterResource(const TResource& Resource);
/// Finds a resource by type and name, both regardless of case; nullptr when there is none.
const TResource* FindResource(std::string_view Type, std::string_view Name);
/// Like FindResource, but raises EResNotFound naming the resource.
const TResource& RequireResource(std::string_view Type, std::string_view Name);

}  // namespace lyth
