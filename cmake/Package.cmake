# The Debian package of the library, its headers, the package files, the tools and the demo:
# `cpack -G DEB` in the build folder (included from cmake/Install.cmake).
#
# The libraries' run-time dependencies (libfreetype6, libfontconfig1, libpng16-16, libharfbuzz0b,
# libfribidi0, libx11-6, libxext6, libstdc++6, libc6) come from dpkg-shlibdeps reading the
# installed binaries. Listed by hand: the fonts the substitution rules (lyth-fonts.conf) map the
# components' font names to, and the development packages that the CMake package and lyth.pc ask
# pkg-config for when a program is built against the pack.

set(CPACK_PACKAGE_NAME lyth-pack)
set(CPACK_PACKAGE_VERSION ${LYTH_VERSION})
set(CPACK_PACKAGE_VENDOR "Lyth Pack developers")
set(CPACK_PACKAGE_CONTACT "Lyth Pack developers <lyth-pack@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "translucent user-interface components for C++20 programs")
set(CPACK_PACKAGE_DESCRIPTION
    "Labels, check boxes, radio buttons, image buttons, a textured panel, a fading title bar and "
    "hint balloons drawn by blending pictures through grey maps over what is beneath them, on a "
    "small platform layer with X11 and headless backends. Static and shared libraries, headers, "
    "the CMake package (find_package(LythPack)), lyth.pc, the form previewer lyth-preview and "
    "the demo lyth-demo.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(lyth_deb_depends
  fonts-liberation fonts-urw-base35 fonts-dejavu-core fonts-open-sans fonts-roboto-unhinted
  pkg-config libfreetype-dev libfontconfig-dev libpng-dev libharfbuzz-dev libfribidi-dev)
if(LYTH_X11)
  list(APPEND lyth_deb_depends libx11-dev libxext-dev)
endif()
list(JOIN lyth_deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The condensed DejaVu faces the rules fall back on when Roboto Condensed is missing, and the
# faces font fallback finds for Chinese, Japanese, Korean and Devanagari text.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, fonts-wqy-microhei, fonts-lohit-deva")
# The package holds only what the install rules put under the prefix: no tests, no build files.
set(CPACK_SOURCE_IGNORE_FILES "/build/;/\\\\.git/")
include(CPack)
