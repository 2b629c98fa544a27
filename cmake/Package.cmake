# The Debian packages, split as Debian splits a library (included from cmake/Install.cmake, after
# every install rule). `cpack -G DEB` in a build folder configured with -DCMAKE_INSTALL_PREFIX=/usr
# makes one package a component:
#
#   liblyth-pack0      (libs)   the shared libraries and the font substitution rules
#   liblyth-pack-dev   (dev)    headers, static libraries, link names, the CMake and pkg-config
#                               files, the resource embedder, the README
#   lyth-pack-tools    (tools)  lyth-preview and lyth-demo
#   liblyth-pack-doc   (doc)    the API reference, when a rule installs COMPONENT doc files
#
# Each holds /usr/share/doc/<package>/copyright (machine-readable, made from LICENSE) and
# changelog.Debian.gz (cmake/debian/changelog, whose first entry gives the package version: the
# pack's version and the Debian revision).
#
# Dependencies: dpkg-shlibdeps reads them from the binaries (libfreetype6, libfontconfig1,
# libpng16-16, libharfbuzz0b, libfribidi0, libx11-6, libxext6, libstdc++6, libc6); the libraries
# and the programs draw text, so they also depend on the fonts the substitution rules
# (lyth-fonts.conf) map the components' font names to. The -dev package depends on the library
# package of the same version and on the development packages the CMake package and lyth.pc ask
# pkg-config for when a program is built against the pack.

set(LYTH_DEB_MAINTAINER "Lyth Pack developers <lyth-pack@lists.lyth.dev>")
set(lyth_deb_changelog ${CMAKE_CURRENT_LIST_DIR}/debian/changelog)

# The package version is the first line of the changelog: "lyth-pack (<version>-<revision>) ...".
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${lyth_deb_changelog} lyth_deb_first LIMIT_COUNT 1)
if(NOT lyth_deb_first MATCHES "^lyth-pack \\(([^()-]+)-([A-Za-z0-9.+~]+)\\) ")
  message(FATAL_ERROR "${lyth_deb_changelog}:1: expected \"lyth-pack (<version>-<revision>) "
          "<distribution>; urgency=<urgency>\", found \"${lyth_deb_first}\"")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL LYTH_VERSION)
  message(FATAL_ERROR "${lyth_deb_changelog}:1: the latest entry is for version ${CMAKE_MATCH_1}, "
          "the pack is version ${LYTH_VERSION}: add an entry for ${LYTH_VERSION}-1 at the top")
endif()
set(LYTH_DEB_RELEASE ${CMAKE_MATCH_2})

set(lyth_deb_dir ${CMAKE_CURRENT_BINARY_DIR}/debian)
lyth_gzip(${lyth_deb_changelog} ${lyth_deb_dir}/changelog.Debian.gz)

# The copyright file: the notice and the licence text of LICENSE, in the machine-readable format
# (the licence's lines indented by a space, its empty lines written " .").
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE lyth_license_lines)
set(LYTH_COPYRIGHT "")
set(LYTH_LICENSE_TEXT "")
foreach(line IN LISTS lyth_license_lines)
  if(line MATCHES "^Copyright \\(c\\) (.+)$")
    set(LYTH_COPYRIGHT "${CMAKE_MATCH_1}")
  elseif(LYTH_COPYRIGHT AND (LYTH_LICENSE_TEXT OR line))
    if(line)
      string(APPEND LYTH_LICENSE_TEXT " ${line}\n")
    else()
      string(APPEND LYTH_LICENSE_TEXT " .\n")
    endif()
  endif()
endforeach()
string(STRIP "${LYTH_LICENSE_TEXT}" LYTH_LICENSE_TEXT)
set(LYTH_LICENSE_TEXT " ${LYTH_LICENSE_TEXT}")
if(NOT LYTH_COPYRIGHT OR LYTH_LICENSE_TEXT STREQUAL " ")
  message(FATAL_ERROR "${PROJECT_SOURCE_DIR}/LICENSE: expected a \"Copyright (c) <years> <holders>\" "
          "line followed by the licence text")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in ${lyth_deb_dir}/copyright @ONLY)

# The packages, by component.
set(lyth_deb_components libs dev tools)
set(CPACK_DEBIAN_LIBS_PACKAGE_NAME liblyth-pack${LYTH_SOVERSION})
set(CPACK_DEBIAN_DEV_PACKAGE_NAME liblyth-pack-dev)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME lyth-pack-tools)
set(CPACK_DEBIAN_DOC_PACKAGE_NAME liblyth-pack-doc)
get_cmake_property(lyth_components COMPONENTS)
# Hook for the API reference: its own package when rules install files of COMPONENT doc.
if(doc IN_LIST lyth_components)
  list(APPEND lyth_deb_components doc)
endif()
list(JOIN lyth_deb_components ", " lyth_deb_names)
foreach(component IN LISTS lyth_components)
  if(NOT component IN_LIST lyth_deb_components)
    message(FATAL_ERROR "cmake/Package.cmake: an install rule puts files into component "
            "\"${component}\", which no package holds; name one of ${lyth_deb_names} "
            "(COMPONENT ...) in the rule")
  endif()
endforeach()

# copyright and changelog in every package's documentation folder.
foreach(component IN LISTS lyth_deb_components)
  string(TOUPPER ${component} upper)
  install(FILES ${lyth_deb_dir}/copyright ${lyth_deb_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME}
          COMPONENT ${component})
endforeach()

# The README goes with the development package, with the pictures it shows beside it (read again
# when the README changes).
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/README.md)
set(lyth_readme_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_DEV_PACKAGE_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${lyth_readme_doc_dir} COMPONENT dev)
# (Link targets "(docs/...)" only: a "]" in a CMake list element would join the elements.)
file(STRINGS ${PROJECT_SOURCE_DIR}/README.md lyth_readme_links REGEX "\\(docs/[^) ]+\\)")
set(lyth_readme_files "")
foreach(line IN LISTS lyth_readme_links)
  string(REGEX MATCHALL "\\(docs/[^) ]+\\)" links "${line}")
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\((.+)\\)$" "\\1" file "${link}")
    list(APPEND lyth_readme_files ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
endforeach()
list(REMOVE_DUPLICATES lyth_readme_files)
install(FILES ${lyth_readme_files} DESTINATION ${lyth_readme_doc_dir}/docs COMPONENT dev)

set(CPACK_PACKAGE_NAME lyth-pack)
set(CPACK_PACKAGE_VERSION ${LYTH_VERSION})
set(CPACK_PACKAGE_VENDOR "the Lyth Pack developers")
set(CPACK_PACKAGE_CONTACT "${LYTH_DEB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${lyth_deb_components})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LYTH_DEB_RELEASE})
set(CPACK_DEBIAN_PACKAGE_SOURCE lyth-pack)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(lyth_deb_fonts
  "fonts-liberation, fonts-urw-base35, fonts-dejavu-core, fonts-open-sans, fonts-roboto-unhinted")
# The condensed DejaVu faces the rules fall back on when Roboto Condensed is missing, and the
# faces font fallback finds for Chinese, Japanese, Korean and Devanagari text.
set(lyth_deb_fallback_fonts "fonts-dejavu-extra, fonts-wqy-microhei, fonts-lohit-deva")

# Each description is one string: the summary line, then the long description's lines.
set(lyth_deb_about
  "The Lyth Pack draws labels, check boxes, radio buttons, picture buttons, a\n"
  "textured bevelled panel, a fading title bar and hint balloons by blending\n"
  "pictures through grey coverage maps over what lies beneath them, on a small\n"
  "platform layer of its own with X11, Wayland and headless backends.\n")
string(CONCAT CPACK_DEBIAN_LIBS_DESCRIPTION
  "translucent user-interface components for C++20 programs\n" ${lyth_deb_about}
  "\n"
  "This package holds the shared libraries, one for each floor of the pack.")
set(CPACK_DEBIAN_LIBS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBS_PACKAGE_DEPENDS "${lyth_deb_fonts}")
set(CPACK_DEBIAN_LIBS_PACKAGE_RECOMMENDS "${lyth_deb_fallback_fonts}")
# The shlibs file names the package for the libraries' SONAMEs; the ldconfig trigger updates the
# loader's cache when they are installed or removed.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
file(WRITE ${lyth_deb_dir}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_LIBS_PACKAGE_CONTROL_EXTRA ${lyth_deb_dir}/triggers)

string(CONCAT CPACK_DEBIAN_DEV_DESCRIPTION
  "translucent user-interface components for C++20 programs (development)\n" ${lyth_deb_about}
  "\n"
  "This package holds what building a program against the pack needs: the\n"
  "headers, the static libraries, the CMake package (find_package(LythPack)),\n"
  "the pkg-config file lyth.pc and the resource embedder lyth_embed_resources.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS libs)
set(lyth_deb_dev_depends
  pkg-config libfreetype-dev libfontconfig-dev libpng-dev libharfbuzz-dev libfribidi-dev)
if(LYTH_X11)
  list(APPEND lyth_deb_dev_depends libx11-dev libxext-dev)
endif()
if(LYTH_WAYLAND)
  list(APPEND lyth_deb_dev_depends libwayland-dev libxkbcommon-dev)
endif()
list(JOIN lyth_deb_dev_depends ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)

string(CONCAT CPACK_DEBIAN_TOOLS_DESCRIPTION
  "form previewer and demo of the Lyth Pack translucent components\n" ${lyth_deb_about}
  "\n"
  "This package holds lyth-preview, which shows a form file as a program\n"
  "carrying it shows it (as a PNG picture, or in a window reloaded on every\n"
  "save), and lyth-demo, the one-window demo of the components.")
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "${lyth_deb_fonts}")
# The programs link the pack statically; the AT-SPI bridge they load when an accessibility bus
# may run, and the Wayland backend they load on a Wayland desktop, are the run-time library
# package's modules (<libdir>/lyth/liblyth-atspi.so, liblyth-wayland.so). Recommended, as apt
# installs by default: without it the programs run on X11 (XWayland too), and on Wayland say
# that the backend is not installed.
set(lyth_deb_tools_recommends "${lyth_deb_fallback_fonts}")
if(LYTH_ATSPI OR LYTH_WAYLAND)
  string(APPEND lyth_deb_tools_recommends ", ${CPACK_DEBIAN_LIBS_PACKAGE_NAME} (= ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
endif()
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS "${lyth_deb_tools_recommends}")

string(CONCAT CPACK_DEBIAN_DOC_DESCRIPTION
  "API reference of the Lyth Pack translucent components\n" ${lyth_deb_about}
  "\n"
  "This package holds the reference of the pack's public classes and functions.")
set(CPACK_DEBIAN_DOC_PACKAGE_SECTION doc)
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SHLIBDEPS OFF)

# The packages hold the multiarch library folder only when the build was configured for /usr:
# the folders are fixed when the build is configured. cpack refuses to package another prefix.
set(CPACK_PROJECT_CONFIG_FILE ${lyth_deb_dir}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT [[
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT "@CMAKE_INSTALL_PREFIX@" STREQUAL "/usr")
  message(FATAL_ERROR "The Debian packages need a build configured with "
          "-DCMAKE_INSTALL_PREFIX=/usr (libraries in /usr/@CMAKE_INSTALL_LIBDIR@ would not be "
          "Debian's folder); this one has the prefix @CMAKE_INSTALL_PREFIX@.")
endif()
]] @ONLY)

set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
