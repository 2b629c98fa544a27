# The API reference (included from cmake/Install.cmake): with LYTH_DOCS=ON the build runs Doxygen
# over the public headers (docs/Doxyfile.in) into <build>/docs/html, and the install puts it in
# <datadir>/doc/liblyth-pack-doc/html (or ${CMAKE_INSTALL_DOCDIR}/html) as the component "doc".
#
# A Doxygen warning is an error only with LYTH_WERROR (the project's own CI and developer builds),
# as the compiler's are: another Doxygen version must not break a user's or a packager's build.
# scripts/docs.sh, which CI runs, fails on any warning.

option(LYTH_DOCS "Build the API reference with Doxygen and install it" OFF)
if(NOT LYTH_DOCS)
  return()
endif()

find_package(Doxygen REQUIRED)

set(LYTH_DOCS_SOURCE ${PROJECT_SOURCE_DIR})
set(LYTH_DOCS_OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/docs)
set(LYTH_DOCS_GENERATED ${PROJECT_BINARY_DIR}/include)  # lyth/platform/base/Version.h
set(LYTH_DOCS_VERSION ${LYTH_VERSION})
if(LYTH_WERROR)
  set(LYTH_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS)
else()
  set(LYTH_DOCS_WARN_AS_ERROR NO)
endif()
configure_file(${PROJECT_SOURCE_DIR}/docs/Doxyfile.in ${LYTH_DOCS_OUTPUT}/Doxyfile @ONLY)

file(GLOB_RECURSE lyth_docs_inputs CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/lyth/platform/*.h ${PROJECT_SOURCE_DIR}/lyth/raster/*.h
  ${PROJECT_SOURCE_DIR}/lyth/classes/*.h ${PROJECT_SOURCE_DIR}/lyth/controls/*.h)
add_custom_command(
  OUTPUT ${LYTH_DOCS_OUTPUT}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E remove_directory ${LYTH_DOCS_OUTPUT}/html
  COMMAND Doxygen::doxygen ${LYTH_DOCS_OUTPUT}/Doxyfile
  DEPENDS ${LYTH_DOCS_OUTPUT}/Doxyfile ${PROJECT_SOURCE_DIR}/docs/api-main.md ${lyth_docs_inputs}
          ${LYTH_DOCS_GENERATED}/lyth/platform/base/Version.h
  COMMENT "API reference (Doxygen)"
  VERBATIM)
add_custom_target(lyth_docs ALL DEPENDS ${LYTH_DOCS_OUTPUT}/html/index.html)

# The pages go to ${CMAKE_INSTALL_DOCDIR}/html when the configuration names that folder; else
# beside the documentation package's copyright and changelog (cmake/Package.cmake names the
# package liblyth-pack-doc), as Debian keeps a package's documents in /usr/share/doc/<package>.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
  set(lyth_docs_dir ${CMAKE_INSTALL_DATADIR}/doc/liblyth-pack-doc)
else()
  set(lyth_docs_dir ${CMAKE_INSTALL_DOCDIR})
endif()
install(DIRECTORY ${LYTH_DOCS_OUTPUT}/html/ DESTINATION ${lyth_docs_dir}/html COMPONENT doc)
