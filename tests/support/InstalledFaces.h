// The installed faces as fontconfig lists them, opened with FreeType and named "Family Style" the
// way FreeType names them: for tests that check the text engine against a face's own data.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

namespace lyth::test {

// Calls Visit(Face, File, Index, Name) for every face fontconfig lists that FreeType opens; the
// face is closed again afterwards.
template <typename TVisit>
void ForEachInstalledFace(TVisit&& Visit) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(config, pattern, objects);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FT_Face face = nullptr;
    const char* path = reinterpret_cast<const char*>(file);
    if (FT_New_Face(library, path, index, &face) != 0) continue;
    std::string name = face->family_name ? face->family_name : "";
    if (face->style_name && *face->style_name) name += std::string(" ") + face->style_name;
    Visit(face, path, index, name);
    FT_Done_Face(face);
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  FT_Done_FreeType(library);
}

}  // namespace lyth::test
