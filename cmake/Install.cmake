# Installing the pack as a library other programs use (included last from the root CMakeLists).
# The folders are GNUInstallDirs' (<libdir> is lib, or lib/<multiarch> such as
# lib/x86_64-linux-gnu when the prefix is /usr, as Debian has it); each rule names the component,
# that is the Debian package (cmake/Package.cmake), its files go to:
#
#   libs   <libdir>/liblyth_<floor>.so.<version>     every floor as a shared library (SONAME
#                                                    liblyth_<floor>.so.<soversion>)
#          <libdir>/lyth/liblyth-atspi.so            the AT-SPI bridge, a module the desktop floor
#                                                    loads when an accessibility bus may run
#          <libdir>/lyth/liblyth-wayland.so          the Wayland backend, a module the desktop
#                                                    floor loads when a program runs on Wayland
#          <datadir>/lyth/lyth-fonts.conf            the font substitution rules (also compiled in)
#   dev    <libdir>/liblyth_<floor>.so               the link names of the shared libraries
#          <libdir>/liblyth_<floor>.a                every floor as a static library
#          <libdir>/liblyth_control_pictures.a        the components' default pictures (see below)
#          <includedir>/lyth/<folder>/<Header>.h     the public headers, as <lyth/controls/LythLabel.h>
#                                                    (the source tree's own paths)
#          <libdir>/cmake/LythPack/                  find_package(LythPack): LythPack::<floor>
#                                                    (shared), LythPack::<floor>_static,
#                                                    lyth_add_resources
#          <libdir>/pkgconfig/lyth.pc                pkg-config --cflags --libs lyth (shared)
#          <bindir>/lyth_embed_resources             the resource embedder
#          <datadir>/doc/liblyth-pack-dev/           README.md with the pictures it shows
#          <mandir>/man1/lyth_embed_resources.1.gz
#   tools  <bindir>/lyth-preview, <bindir>/lyth-demo and their manual pages
#   doc    the API reference (cmake/Docs.cmake, with LYTH_DOCS=ON), under
#          <datadir>/doc/liblyth-pack-doc/
#
# Each package's folder <datadir>/doc/<package>/ also gets the copyright file and the changelog.
# The programs link the static floors, so they run from any prefix without a run-time path; the
# shared floors find each other beside themselves ($ORIGIN).
#
# The headers keep the include lines of the source tree ("lyth/platform/graphics/Graphics.h"), which
# are the installed paths under <prefix>/include: the imported targets and lyth.pc put that one
# folder on the include path.
#
# The static floors are the build's own targets. Each shared library is made of the whole static
# archive of its floor (so every floor is compiled once, as position-independent code) and links
# the shared libraries of the floors below it, so that each floor's state exists once a process.
#
# The components' default pictures register themselves from a static constructor that nothing
# references. In a shared library it runs when the library is loaded; for the static libraries
# they are the archive liblyth_control_pictures.a, which LythPack::controls_static links as a whole
# archive, so that the linker keeps the registration.
#
# `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr makes the Debian
# packages (cmake/Package.cmake, included at the end).

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

option(LYTH_INSTALL "Install rules, shared libraries and the package files" ON)
# A fuzz build's units carry libFuzzer's coverage hooks: nothing to hand to other programs.
if(NOT LYTH_INSTALL OR LYTH_BUILD_FUZZ)
  return()
endif()

set(LYTH_VERSION ${PROJECT_VERSION})  # project() in the root CMakeLists
set(LYTH_SOVERSION 0)

set(lyth_floors base text graphics components backend framework headless)
if(LYTH_X11)
  list(APPEND lyth_floors x11)
endif()
if(LYTH_WAYLAND)
  list(APPEND lyth_floors wayland)
endif()
list(APPEND lyth_floors desktop raster classes controls)

# The pkg-config modules behind the PkgConfig:: targets the floors link (pkg_check_modules in the
# build's CMakeLists); the installed package config finds the same ones.
set(lyth_pkg_FREETYPE freetype2)
set(lyth_pkg_FONTCONFIG fontconfig)
set(lyth_pkg_LIBPNG libpng)
set(lyth_pkg_X11 x11 xext)
set(lyth_pkg_WAYLAND wayland-client wayland-cursor xkbcommon)
set(lyth_pkg_HARFBUZZ harfbuzz)
set(lyth_pkg_FRIBIDI fribidi)

# lyth_<floor> -> lyth_<floor>_shared; anything else as it is.
function(lyth_shared_name item out)
  set(name "${item}")
  if(item MATCHES "^lyth_(.+)$" AND CMAKE_MATCH_1 IN_LIST lyth_floors)
    set(name "${item}_shared")
  endif()
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# Paths of the source or build tree in a usage requirement hold only in the build tree.
function(lyth_build_interface_only target property)
  get_target_property(items ${target} ${property})
  if(NOT items)
    return()
  endif()
  set(wrapped "")
  foreach(item IN LISTS items)
    if(item MATCHES "^\\$<(BUILD|INSTALL)_INTERFACE:")
      list(APPEND wrapped "${item}")
    else()
      list(APPEND wrapped "$<BUILD_INTERFACE:${item}>")
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY ${property} "${wrapped}")
endfunction()

# Compresses SOURCE to OUTPUT as Debian ships manual pages and changelogs: gzip at the highest
# compression, without the name or time stamp. Again whenever SOURCE changes.
find_program(LYTH_GZIP gzip REQUIRED)
function(lyth_gzip source output)
  get_filename_component(folder ${output} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${LYTH_GZIP} -9nc INPUT_FILE ${source} OUTPUT_FILE ${output}
                  COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()

file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/lyth_shared.cpp
     CONTENT "// A shared floor library is its floor's whole static archive; nothing of its own.\n")

set(lyth_pkg_prefixes "")
set(lyth_static_targets "")
set(lyth_shared_targets "")
foreach(floor IN LISTS lyth_floors)
  set(static lyth_${floor})
  set(shared lyth_${floor}_shared)
  if(NOT TARGET ${static})
    message(FATAL_ERROR "cmake/Install.cmake: no target ${static}")
  endif()
  list(APPEND lyth_static_targets ${static})
  list(APPEND lyth_shared_targets ${shared})

  # Position-independent, so that the archive can make up the shared library; without semantic
  # interposition the compiler still inlines and calls the library's own functions directly.
  set_target_properties(${static} PROPERTIES POSITION_INDEPENDENT_CODE ON EXPORT_NAME ${floor}_static)
  target_compile_options(${static} PRIVATE -fno-semantic-interposition)
  lyth_build_interface_only(${static} INTERFACE_INCLUDE_DIRECTORIES)
  lyth_build_interface_only(${static} INTERFACE_SOURCES)
  target_include_directories(${static} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)

  add_library(${shared} SHARED ${CMAKE_CURRENT_BINARY_DIR}/lyth_shared.cpp)
  set_target_properties(${shared} PROPERTIES
    OUTPUT_NAME lyth_${floor}
    EXPORT_NAME ${floor}
    VERSION ${LYTH_VERSION}
    SOVERSION ${LYTH_SOVERSION}
    # The floors find each other beside themselves, also in a prefix the loader does not search.
    INSTALL_RPATH "$ORIGIN"
    LINK_DEPENDS $<TARGET_FILE:${static}>)
  add_dependencies(${shared} ${static})
  target_link_options(${shared} PRIVATE
    "LINKER:--whole-archive,$<TARGET_FILE:${static}>,--no-whole-archive")
  # Each shared floor names the C library, also one that calls nothing of it directly (the
  # backend slot): Debian expects a shared library linked against libc, which --as-needed drops.
  # (One linker option: the compiler driver would move a separate -lc to the end of the line.)
  target_link_options(${shared} PRIVATE "LINKER:--push-state,--no-as-needed,-lc,--pop-state")
  if(NOT LYTH_SANITIZE AND NOT LYTH_BUILD_FUZZ)
    # Every symbol a floor uses comes from the floors below it or the libraries it names.
    # (The sanitizers' and libFuzzer's run-times come with the program instead.)
    target_link_options(${shared} PRIVATE "LINKER:--no-undefined")
  endif()
  target_include_directories(${shared} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}/include>)
  get_target_property(defines ${static} INTERFACE_COMPILE_DEFINITIONS)
  if(defines)
    target_compile_definitions(${shared} INTERFACE ${defines})
  endif()
  # The static floor's link interface: its public links, and $<LINK_ONLY:...> for private ones.
  get_target_property(links ${static} INTERFACE_LINK_LIBRARIES)
  if(NOT links)
    set(links "")
  endif()
  foreach(link IN LISTS links)
    set(scope PUBLIC)
    if(link MATCHES "^\\$<LINK_ONLY:(.+)>$")
      set(link "${CMAKE_MATCH_1}")
      set(scope PRIVATE)
    endif()
    if(link MATCHES "^PkgConfig::(.+)$")
      if(NOT DEFINED lyth_pkg_${CMAKE_MATCH_1})
        message(FATAL_ERROR "cmake/Install.cmake: ${static} links ${link}; name its pkg-config "
                "module(s) as lyth_pkg_${CMAKE_MATCH_1} so that the installed package finds it")
      endif()
      list(APPEND lyth_pkg_prefixes ${CMAKE_MATCH_1})
      if(NOT TARGET ${link})
        # Found in a floor's own folder: imported targets are seen only there and below.
        pkg_check_modules(${CMAKE_MATCH_1} REQUIRED QUIET IMPORTED_TARGET ${lyth_pkg_${CMAKE_MATCH_1}})
      endif()
    endif()
    lyth_shared_name("${link}" link)
    target_link_libraries(${shared} ${scope} ${link})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES lyth_pkg_prefixes)

# The default pictures: in the shared controls library its own objects; for static linking an
# archive of their own, linked whole by the installed static controls (in the build tree
# lyth_controls hands the objects to every program directly).
set_target_properties(lyth_control_pictures PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_sources(lyth_controls_shared PRIVATE $<TARGET_OBJECTS:lyth_control_pictures>)
add_library(lyth_control_pictures_static STATIC $<TARGET_OBJECTS:lyth_control_pictures>)
set_target_properties(lyth_control_pictures_static PROPERTIES
  OUTPUT_NAME lyth_control_pictures EXPORT_NAME control_pictures)
target_link_libraries(lyth_control_pictures_static INTERFACE lyth_graphics)
target_link_libraries(lyth_controls INTERFACE
  "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,LythPack::control_pictures>>")

set_target_properties(lyth_embed_resources PROPERTIES EXPORT_NAME embed_resources)

install(TARGETS ${lyth_shared_targets}
  EXPORT LythPackTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libs NAMELINK_COMPONENT dev)
install(TARGETS ${lyth_static_targets} lyth_control_pictures_static lyth_embed_resources
  EXPORT LythPackTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT dev)

# The programs. Demo becomes lyth-demo: a program named "Demo" has no place in a shared bin folder.
# Installed as a file, it is stripped here when the install strips (--strip, cpack) as targets are.
install(TARGETS lyth-preview RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
install(PROGRAMS $<TARGET_FILE:Demo> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME lyth-demo
        COMPONENT tools)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/lyth-demo\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT tools)

# Manual pages (docs/man), compressed as Debian ships them.
lyth_gzip(${PROJECT_SOURCE_DIR}/docs/man/lyth-preview.1 ${CMAKE_CURRENT_BINARY_DIR}/man/lyth-preview.1.gz)
lyth_gzip(${PROJECT_SOURCE_DIR}/docs/man/lyth-demo.1 ${CMAKE_CURRENT_BINARY_DIR}/man/lyth-demo.1.gz)
lyth_gzip(${PROJECT_SOURCE_DIR}/docs/man/lyth_embed_resources.1
          ${CMAKE_CURRENT_BINARY_DIR}/man/lyth_embed_resources.1.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/lyth-preview.1.gz
              ${CMAKE_CURRENT_BINARY_DIR}/man/lyth-demo.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/man/lyth_embed_resources.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT dev)

# Public headers. Not installed: the text engine (FreeType, fontconfig, HarfBuzz details), the
# BMP codec and file helpers, the window surfaces of the control framework, the raster planes and
# the X11 backend's insides.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/lyth DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev
  FILES_MATCHING PATTERN "*.h"
  REGEX "/lyth/platform/text$" EXCLUDE
  REGEX "/lyth/platform/x11$" EXCLUDE
  REGEX "/lyth/platform/wayland$" EXCLUDE
  REGEX "/lyth/platform/atspi$" EXCLUDE
  REGEX "/pictures$" EXCLUDE
  REGEX "/lyth/platform/graphics/(BmpCodec|FileIo)\\.h$" EXCLUDE
  REGEX "/lyth/platform/framework/SurfaceDC\\.h$" EXCLUDE
  REGEX "/lyth/raster/LythPlanes\\.h$" EXCLUDE)
install(FILES ${PROJECT_BINARY_DIR}/include/lyth/platform/base/Version.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lyth/platform/base COMPONENT dev)
if(LYTH_X11)
  install(FILES ${PROJECT_SOURCE_DIR}/lyth/platform/x11/X11Backend.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lyth/platform/x11 COMPONENT dev)
endif()
if(LYTH_WAYLAND)
  install(FILES ${PROJECT_SOURCE_DIR}/lyth/platform/wayland/WaylandBackend.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/lyth/platform/wayland COMPONENT dev)
endif()

# The AT-SPI bridge, a module the desktop floor loads when an accessibility bus may run (the
# folder is the one lyth/platform/desktop/CMakeLists.txt compiles in).
if(LYTH_ATSPI)
  install(TARGETS lyth_atspi LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lyth COMPONENT libs)
endif()
# The Wayland backend, a module the desktop floor loads when a program runs on Wayland (looked
# for in the same folder, also relative to the program's <bindir> when the prefix moved).
if(LYTH_WAYLAND)
  install(TARGETS lyth_wayland_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/lyth
          COMPONENT libs)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/lyth/platform/text/lyth-fonts.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lyth COMPONENT libs)

# The CMake package.
set(LYTH_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/LythPack)
# The targets link PkgConfig::<PREFIX> as the build named them. The package config finds each
# under a prefix of its own (so that it leaves a program's FREETYPE_*, X11_* ... variables alone)
# and gives it the build's name, unless the program has a target of that name already.
set(LYTH_PKG_MODULES "")
foreach(prefix IN LISTS lyth_pkg_prefixes)
  list(JOIN lyth_pkg_${prefix} " " modules)
  string(APPEND LYTH_PKG_MODULES
    "pkg_check_modules(LythPack_${prefix} REQUIRED QUIET IMPORTED_TARGET ${modules})\n"
    "if(NOT TARGET PkgConfig::${prefix})\n"
    "  add_library(PkgConfig::${prefix} ALIAS PkgConfig::LythPack_${prefix})\n"
    "endif()\n")
endforeach()
set(LYTH_PACK_FLOORS "${lyth_floors}")
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/LythPackConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/LythPackConfig.cmake
  INSTALL_DESTINATION ${LYTH_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/LythPackConfigVersion.cmake
  VERSION ${LYTH_VERSION} COMPATIBILITY SameMinorVersion)
install(EXPORT LythPackTargets NAMESPACE LythPack:: DESTINATION ${LYTH_CMAKE_DIR} COMPONENT dev)
install(FILES
    ${CMAKE_CURRENT_BINARY_DIR}/LythPackConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/LythPackConfigVersion.cmake
    ${CMAKE_CURRENT_LIST_DIR}/Resources.cmake
  DESTINATION ${LYTH_CMAKE_DIR} COMPONENT dev)

# The pkg-config file, relative to its own place so that the prefix can move.
set(LYTH_PC_REQUIRES "")
foreach(prefix IN LISTS lyth_pkg_prefixes)
  list(APPEND LYTH_PC_REQUIRES ${lyth_pkg_${prefix}})
endforeach()
list(JOIN LYTH_PC_REQUIRES " " LYTH_PC_REQUIRES)
set(LYTH_PC_LIBS "")
set(reversed ${lyth_floors})
list(REVERSE reversed)
foreach(floor IN LISTS reversed)
  string(APPEND LYTH_PC_LIBS " -llyth_${floor}")
endforeach()
set(LYTH_PC_CFLAGS "")
if(LYTH_X11)
  set(LYTH_PC_CFLAGS " -DLYTH_HAVE_X11=1")
endif()
if(LYTH_WAYLAND)
  string(APPEND LYTH_PC_CFLAGS " -DLYTH_HAVE_WAYLAND=1")
endif()
file(RELATIVE_PATH LYTH_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" LYTH_PC_TO_PREFIX "${LYTH_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/lyth.pc.in ${CMAKE_CURRENT_BINARY_DIR}/lyth.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/lyth.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT dev)

# The install rules of other files (the API reference, COMPONENT doc) come before this line: the
# packages are made of the components the rules name.
include(${CMAKE_CURRENT_LIST_DIR}/Docs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Package.cmake)
