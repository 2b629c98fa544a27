# Embedding resources (bitmaps, form files, any other data) into a program.
#
#   lyth_add_resources(<target> <TYPE> <NAME> <FILE> [<TYPE> <NAME> <FILE>]...)
#
# for example
#
#   lyth_add_resources(Demo
#     BITMAP LYTHBUTTONRGB   pictures/LythButtonRGB.bmp
#     BITMAP LYTHBUTTONALPHA pictures/LythButtonAlpha.bmp
#     FORM   TMAINFORM       Main.lfm)
#
# <TYPE> is an upper-case word: BITMAP for pictures loaded by TBitmap::LoadFromResourceName,
# FORM for text form resources, ICON for icons (TIcon::LoadFromResourceName), or any other type
# the program looks up with FindResource. An icon is a pair of BMP files: NAME, its colours, and
# NAME_ALPHA, a grey map of the same size whose level is each pixel's opacity (without it the
# icon is opaque). The icon named MAINICON is the program's own: the application reads it at
# Initialize and gives it to every form's window, e.g.
#
#   lyth_add_resources(Demo
#     ICON MAINICON       pictures/MainIcon.bmp
#     ICON MAINICON_ALPHA pictures/MainIconAlpha.bmp)
#
# <NAME> is stored as given (lookup ignores case). Relative <FILE> paths are taken from the
# current source directory; a file produced by another custom command in the same directory
# may be given with its full path.
#
# A FORM file may name pictures instead of carrying their bytes: a value written
# {@pictures/LythButtonRGB.bmp} (relative to the form file) stays in the text, and the file is
# embedded beside it, in binary, for the form reader to take when the form is made. The pictures
# a form names are found when CMake runs and become dependencies of the generated source.
#
# At build time the host tool lyth_embed_resources (tools/) writes a C++ source holding the
# bytes of each file and a static object that calls RegisterResource for each of them at
# start-up; the source is regenerated whenever one of the files or the tool changes.
#
# <target> must be an executable, a shared library or an OBJECT library that is linked
# directly into the program. It must not be a STATIC library: the linker takes an object file
# out of a static archive only when some symbol in it is referenced, and nothing references
# the registration object, so the resources would silently be missing.
# The target must also link lyth_graphics (for the platform's headers and RegisterResource);
# with the installed package (find_package(LythPack)), LythPack::graphics or any floor above it.

# The embedder and the folder the generated source includes the platform's headers from: the
# build's own, or the installed package's (LythPackConfig.cmake sets both before including this).
if(NOT DEFINED LYTH_EMBED_RESOURCES)
  set(LYTH_EMBED_RESOURCES lyth_embed_resources CACHE INTERNAL "")
  set(LYTH_RESOURCES_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." CACHE INTERNAL "")
endif()

function(lyth_add_resources target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "lyth_add_resources: no target named ${target}")
  endif()
  get_target_property(kind ${target} TYPE)
  if(NOT kind MATCHES "^(EXECUTABLE|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
    message(FATAL_ERROR "lyth_add_resources: ${target} is a ${kind}; resources need an "
            "executable or an OBJECT library linked directly (a static archive drops the "
            "unreferenced registration object)")
  endif()
  list(LENGTH ARGN count)
  if(count EQUAL 0)
    message(FATAL_ERROR "lyth_add_resources(${target}): no resources given")
  endif()
  math(EXPR rest "${count} % 3")
  if(NOT rest EQUAL 0)
    message(FATAL_ERROR "lyth_add_resources(${target}): arguments must be <TYPE> <NAME> <FILE> "
            "triples, got: ${ARGN}")
  endif()

  set(args "")
  set(files "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 3)
    math(EXPR iname "${i} + 1")
    math(EXPR ifile "${i} + 2")
    list(GET ARGN ${i} type)
    list(GET ARGN ${iname} name)
    list(GET ARGN ${ifile} file)
    if(NOT type MATCHES "^[A-Z][A-Z0-9_]*$")
      message(FATAL_ERROR "lyth_add_resources(${target}): resource type \"${type}\" (for "
              "\"${name}\") must be an upper-case word such as BITMAP or FORM")
    endif()
    if(NOT name MATCHES "^[A-Za-z0-9_.-]+$")
      message(FATAL_ERROR "lyth_add_resources(${target}): invalid resource name \"${name}\"")
    endif()
    get_filename_component(path "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND args ${type} ${name} "${path}")
    list(APPEND files "${path}")
    if(type STREQUAL "FORM")
      # Re-run CMake when the form changes, so that a newly named picture becomes a dependency.
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${path}")
      file(STRINGS "${path}" refs REGEX "\\{@[^}]*\\}")
      get_filename_component(formdir "${path}" DIRECTORY)
      foreach(line IN LISTS refs)
        string(REGEX MATCHALL "\\{@[^}]*\\}" found "${line}")
        foreach(ref IN LISTS found)
          string(REGEX REPLACE "^\\{@[ ]*(.*[^ ])[ ]*\\}$" "\\1" picture "${ref}")
          get_filename_component(picture "${picture}" ABSOLUTE BASE_DIR "${formdir}")
          list(APPEND files "${picture}")
        endforeach()
      endforeach()
    endif()
  endforeach()

  # One generated source per call; a target may be given resources by several calls.
  get_property(index TARGET ${target} PROPERTY LYTH_RESOURCE_SOURCES)
  if(NOT index)
    set(index 0)
  endif()
  math(EXPR next "${index} + 1")
  set_property(TARGET ${target} PROPERTY LYTH_RESOURCE_SOURCES ${next})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources${index}.cpp")

  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${LYTH_EMBED_RESOURCES} "${output}" ${args}
    DEPENDS ${LYTH_EMBED_RESOURCES} ${files}
    COMMENT "Embedding resources into ${target}"
    VERBATIM)
  set_source_files_properties("${output}" PROPERTIES
    GENERATED TRUE
    INCLUDE_DIRECTORIES "${LYTH_RESOURCES_ROOT}")
  target_sources(${target} PRIVATE "${output}")
endfunction()
