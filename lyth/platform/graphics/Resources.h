/// @file
/// Resources embedded in the program by the build: bitmaps and form resources, found by name.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "lyth/platform/base/Errors.h"

namespace lyth {

class TBitmap;

/// A picture a FORM resource names (`{@path}`), embedded beside its text: the form syntax's
/// binary data of the file (its length in 4 bytes, little-endian, then its bytes).
struct TResourcePicture {
  const char* Path;           ///< as the form text writes it
  const unsigned char* Data;  ///< not owned, never freed
  std::size_t Size;           ///< bytes at Data
};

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
  /// The pictures of a FORM resource the build embedded: its text keeps each `{@path}`, and the
  /// reader takes the bytes from here, in binary, instead of reading them from the text as hex.
  const TResourcePicture* Pictures = nullptr;
  std::size_t PictureCount = 0;  ///< entries at Pictures
};

/// Adds a resource to the program's table; called by the code the build generates.
void RegisterResource(const TResource& Resource);
/// Finds a resource by type and name, both regardless of case; nullptr when there is none.
const TResource* FindResource(std::string_view Type, std::string_view Name);
/// Like FindResource, but raises EResNotFound naming the resource.
const TResource& RequireResource(std::string_view Type, std::string_view Name);
/// The picture decoded from a resource's bytes, kept beside the table for every later load of
/// the same bytes (TBitmap::LoadFromResourceName); empty until the first load made it.
std::unique_ptr<TBitmap>& DecodedBitmapOf(const TResource& Resource);

}  // namespace lyth
