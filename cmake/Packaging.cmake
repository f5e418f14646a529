# The Debian package: `cpack -G DEB` in a build tree makes morvane_VERSION_ARCH.deb
# from the install rules. Its dependencies are read off the binary by
# dpkg-shlibdeps (Debian package dpkg-dev), so the ncursesw runtime the build
# linked against is what the package asks for.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvane developers")
set(CPACK_PACKAGE_CONTACT
    "Morvane developers <morvane@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane is a full-screen terminal program for people who make ZX\n"
    "Spectrum software and art. It lists a directory's pictures (BMP, PNG,\n"
    "GIF and JPEG) and screen files, previews each as a Spectrum would show\n"
    "it, and turns the marked ones into .scr screen files beside them: a\n"
    "256 x 192 monochrome bitmap as it is, any other picture fitted and\n"
    "dithered into a colour or a monochrome screen. It also writes a tape\n"
    "that loads the screen, a copy compressed with ZX0 and assembler or C\n"
    "source for a build, and turns screen files back into PNG pictures.\n"
    "Files named on the command line are converted the same way, for build\n"
    "scripts.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

# The package's documents as Debian keeps them, in share/doc/morvane: the
# copyright file in the machine-readable format, its licence text taken
# from LICENSE, and the changelog of this native package, compressed.
set(MORVANE_DOC_DIR share/doc/morvane)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/LICENSE)
if(NOT license_text MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line before its text")
endif()
set(license_holder "${CMAKE_MATCH_1}")
# Each line of the licence indented by one space, an empty one as " .".
string(REPLACE "\n\n" "\n.\n" license_body "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " license_body "${license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: Morvane\n"
  "Upstream-Contact: ${CPACK_PACKAGE_CONTACT}\n"
  "\n"
  "Files: *\n"
  "Copyright: ${license_holder}\n"
  "License: Expat\n"
  " ${license_body}\n")
install(FILES ${PROJECT_BINARY_DIR}/copyright DESTINATION ${MORVANE_DOC_DIR})

set(MORVANE_CHANGELOG ${PROJECT_SOURCE_DIR}/CHANGELOG)
file(STRINGS ${MORVANE_CHANGELOG} changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^morvane \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "CHANGELOG does not begin with version ${PROJECT_VERSION}")
endif()
if(MORVANE_GZIP)
  set(compressed_changelog ${PROJECT_BINARY_DIR}/changelog.gz)
  add_custom_command(
    OUTPUT ${compressed_changelog}
    COMMAND ${MORVANE_GZIP} -9 -n -c ${MORVANE_CHANGELOG} > ${compressed_changelog}
    DEPENDS ${MORVANE_CHANGELOG}
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(morvane_changelog ALL DEPENDS ${compressed_changelog})
  install(FILES ${compressed_changelog} DESTINATION ${MORVANE_DOC_DIR})
else()
  install(FILES ${MORVANE_CHANGELOG} DESTINATION ${MORVANE_DOC_DIR}
    RENAME changelog)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# libpng, giflib and libjpeg-turbo (src/picture's loaded libraries) are
# loaded only when pictures are made (--to-png) or read, so the binary does
# not name them and dpkg-shlibdeps cannot see them: each dependency is the
# one the package of the library this build found declares for its users in
# its shlibs file, found by the library's soname ("libgif 7 libgif7 (>=
# 5.2.1)").
function(morvane_loaded_library_dependency out library_file)
  set(dependency "")
  if(library_file)
    get_filename_component(library "${library_file}" REALPATH)
    get_filename_component(file_name "${library}" NAME)
    string(REGEX MATCH "^(lib[^.]+)\\.so\\.([0-9]+)" ignored "${file_name}")
    set(shlibs_key "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
    # "libpng16-16:amd64: /usr/lib/..." names the package and its architecture.
    execute_process(COMMAND dpkg-query -S "${library}"
      OUTPUT_VARIABLE owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(owner MATCHES "^(([^:]+)(:[^:]+)?): ")
      set(owner_name "${CMAKE_MATCH_1}")
      set(dependency "${CMAKE_MATCH_2}")
      execute_process(COMMAND dpkg-query --control-path "${owner_name}" shlibs
        OUTPUT_VARIABLE shlibs_file ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(shlibs_file AND EXISTS "${shlibs_file}")
        file(STRINGS "${shlibs_file}" lines REGEX "^${shlibs_key}")
        if(lines)
          list(GET lines 0 line)
          string(REGEX MATCH "^[^ ]+ [^ ]+ (.+)$" ignored "${line}")
          set(dependency "${CMAKE_MATCH_1}")
        endif()
      endif()
    endif()
  endif()
  set(${out} "${dependency}" PARENT_SCOPE)
endfunction()
set(loaded_dependencies "")
get_property(loaded_library_files GLOBAL PROPERTY MORVANE_LOADED_LIBRARY_FILES)
foreach(library_file IN LISTS loaded_library_files)
  morvane_loaded_library_dependency(dependency "${library_file}")
  if(dependency)
    list(APPEND loaded_dependencies "${dependency}")
  endif()
endforeach()
if(loaded_dependencies)
  list(JOIN loaded_dependencies ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")

include(CPack)
