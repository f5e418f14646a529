# The Debian package: `cpack -G DEB` in a build tree makes morvane_VERSION_ARCH.deb
# from the install rules. Its dependencies are read off the binary by
# dpkg-shlibdeps (Debian package dpkg-dev), so the ncursesw runtime the build
# linked against is what the package asks for.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME morvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Morvane developers")
set(CPACK_PACKAGE_CONTACT "Morvane developers <morvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Morvane is a full-screen terminal program for people who make ZX Spectrum\n"
    "software and art. It lists a directory's sub-directories and .bmp files,\n"
    "lets the user walk the tree and mark files, and turns each 256 x 192\n"
    "monochrome bitmap into the 6144-byte .scr screen file a Spectrum loads,\n"
    "written next to its source. It also converts named files from the\n"
    "command line, for build scripts.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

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
