# SPDX-License-Identifier: LGPL-2.1-or-later
# The Debian package: `cpack -G DEB` in a build folder packs everything the
# install() rules install (the window, sorelume-cli, the speech plug-in, the
# data files, the desktop entry, and any library, header or pkg-config file)
# into one package `sorelume` under /usr. Its Depends come from the binaries
# (dpkg-shlibdeps) plus what the program needs without linking it.

set(SORELUME_PACKAGE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/sorelume)
set(SORELUME_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
# Whoever builds a package to hand on sets their own name and address.
set(SORELUME_PACKAGE_MAINTAINER "Sorelume maintainers <sorelume@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

# The changelog's newest entry must name the version being packaged.
file(STRINGS ${SORELUME_PACKAGING_DIR}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^sorelume \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with \"${changelog_head}\"; "
                      "add an entry for version ${PROJECT_VERSION} at its top")
endif()

# Debian keeps changelogs and manual pages compressed, with the most
# compression and no time stamp or file name in the gzip header.
find_program(SORELUME_GZIP gzip REQUIRED)
set(SORELUME_COMPRESSED_FILES)
function(sorelume_compress source output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${SORELUME_GZIP} -9n -c ${source} > ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${output}"
    VERBATIM)
  set(SORELUME_COMPRESSED_FILES ${SORELUME_COMPRESSED_FILES} ${output} PARENT_SCOPE)
endfunction()

set(packaging_output ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${packaging_output})
sorelume_compress(${SORELUME_PACKAGING_DIR}/changelog ${packaging_output}/changelog.gz)
set(manual_pages)
foreach(program sorelume sorelume-cli)
  set(type)
  if(TARGET ${program})
    get_target_property(type ${program} TYPE)
  endif()
  if(type STREQUAL "EXECUTABLE")
    configure_file(${SORELUME_PACKAGING_DIR}/${program}.1 ${packaging_output}/${program}.1 @ONLY)
    sorelume_compress(${packaging_output}/${program}.1 ${packaging_output}/${program}.1.gz)
    list(APPEND manual_pages ${packaging_output}/${program}.1.gz)
  endif()
endforeach()
# The window's manual page in Japanese.
if(TARGET sorelume)
  file(MAKE_DIRECTORY ${packaging_output}/ja)
  configure_file(${SORELUME_PACKAGING_DIR}/ja/sorelume.1 ${packaging_output}/ja/sorelume.1 @ONLY)
  sorelume_compress(${packaging_output}/ja/sorelume.1 ${packaging_output}/ja/sorelume.1.gz)
  install(FILES ${packaging_output}/ja/sorelume.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endif()
add_custom_target(sorelume_packaging_files ALL DEPENDS ${SORELUME_COMPRESSED_FILES})

install(FILES ${manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${SORELUME_PACKAGING_DIR}/copyright ${packaging_output}/changelog.gz ${PROJECT_SOURCE_DIR}/README.md
        DESTINATION ${SORELUME_PACKAGE_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/data/README.md
        DESTINATION ${SORELUME_PACKAGE_DOC_DIR} RENAME README.data.md)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorelume)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Sorelume developers")
set(CPACK_PACKAGE_CONTACT "${SORELUME_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese text to Japanese Braille, kanji as Kantenji")
set(CPACK_PACKAGE_DESCRIPTION
    "Sorelume turns a line of Japanese text into Japanese Braille: kana,
digits and Latin letters in standard Japanese Braille, kanji as 8-dot
Kantenji. It shows the result as dot art for the raised and the recessed
side, puts it on the clipboard and sends the Braille line to a
refreshable pin display over a serial port. The window is worked from
the keyboard and speaks through speech-dispatcher.

sorelume-cli converts text and whole documents on the command line.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SORELUME_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A library of the project itself is found where the build put it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Not linked, but needed: the window draws Japanese text; speech goes
# through the speech-dispatcher service when it runs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "speech-dispatcher")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# A versioned shared library on the linker's path needs ldconfig run after
# installing and removing, which Debian does through the ldconfig trigger.
sorelume_targets_under(${PROJECT_SOURCE_DIR} all_targets)
foreach(target IN LISTS all_targets)
  get_target_property(type ${target} TYPE)
  get_target_property(soversion ${target} SOVERSION)
  if(type STREQUAL "SHARED_LIBRARY" AND NOT soversion MATCHES "NOTFOUND$")
    file(WRITE ${packaging_output}/triggers "activate-noawait ldconfig\n")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${packaging_output}/triggers)
    break()
  endif()
endforeach()

# `make package_source`: the sources without build folders or git metadata.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git" "/build[^/]*/")

include(CPack)
