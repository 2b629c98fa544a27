/// @file
/// Form texts that name picture files instead of carrying their bytes.
///
/// @verbatim
///   Texture.Data = {@pictures/Texture.bmp}
/// @endverbatim
///
/// stands for the form syntax's binary data of that file: {hex digits} of a 4-byte little-endian
/// length followed by the file's bytes. The build splices the pictures into a form resource
/// (tools/embed_resources); a program that reads a form file at run time splices them itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lyth {

/// Text with each `{@file}` replaced by the file's binary data, written on the reference's own line
/// so that every line of the text keeps its number. A relative path is taken from the directory
/// of FormFile (the name the text was read from). Raises EFormError (FormFile, the place of the
/// '{') for a reference without its closing '}' on the same line and for a picture that cannot be
/// read or is empty. Pictures, when given, receives the path of every picture named, in order,
/// up to and including one that cannot be read.
std::string SpliceFormPictures(std::string_view Text, const std::string& FormFile,
                               std::vector<std::string>* Pictures = nullptr);

}  // namespace lyth
