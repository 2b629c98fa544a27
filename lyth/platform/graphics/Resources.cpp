// The program's resource table. The build registers every embedded resource from static objects
// in generated sources (cmake/Resources.cmake), so the table must exist before any of them runs:
// it is a part of the platform object, made on first use.
#include "lyth/platform/graphics/Resources.h"

#include <map>
#include <string>
#include <utility>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"
#include "lyth/platform/base/SameText.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Bitmap.h"

namespace lyth {
namespace {

struct TEntry {
  std::string Type;  // as registered
  std::string Name;
  TResource Resource{};
};

// Type and name in capitals, separated by a byte that no name contains.
std::string Key(std::string_view Type, std::string_view Name) {
  std::string key;
  key.reserve(Type.size() + Name.size() + 1);
  for (char c : Type) key += FoldAscii(c);
  key += '\0';
  for (char c : Name) key += FoldAscii(c);
  return key;
}

struct TTable {
  std::map<std::string, TEntry> Entries;
  // The pictures decoded from resource bytes, by the bytes' address and size.
  std::map<std::pair<const unsigned char*, std::size_t>, std::unique_ptr<TBitmap>> Decoded;
};

TTable& Table() {
  return TPlatform::Instance().Resources.Get<TTable>([] { return new TTable; });
}

}  // namespace

void RegisterResource(const TResource& Resource) {
  const std::string type = Resource.Type ? Resource.Type : "";
  const std::string name = Resource.Name ? Resource.Name : "";
  // A second resource of the same type and name replaces the first. Map nodes never move, so
  // the entry's strings (which Resource.Name and .Type point into) stay where they are.
  TEntry& entry = Table().Entries[Key(type, name)];
  entry.Type = type;
  entry.Name = name;
  entry.Resource = Resource;
  entry.Resource.Type = entry.Type.c_str();
  entry.Resource.Name = entry.Name.c_str();
}

const TResource* FindResource(std::string_view Type, std::string_view Name) {
  const auto& table = Table().Entries;
  const auto it = table.find(Key(Type, Name));
  return it == table.end() ? nullptr : &it->second.Resource;
}

const TResource& RequireResource(std::string_view Type, std::string_view Name) {
  if (const TResource* r = FindResource(Type, Name)) return *r;
  throw EResNotFound("resource \"" + std::string(Name) + "\" (" + std::string(Type) +
                     ") not found");
}

std::unique_ptr<TBitmap>& DecodedBitmapOf(const TResource& Resource) {
  return Table().Decoded[{Resource.Data, Resource.Size}];
}

}  // namespace lyth
