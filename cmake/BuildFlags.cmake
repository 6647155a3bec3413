# SPDX-License-Identifier: LGPL-2.1-or-later
# Compiler warnings and the sanitizers, set on each of the project's own
# targets rather than globally, so that a project that adds Sorelume as a
# subdirectory keeps its own flags.

set(SORELUME_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
set(SORELUME_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

# Every target defined below dir, in its subdirectories too.
function(sorelume_targets_under dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    sorelume_targets_under(${subdir} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Gives every compiled target of the project the warnings (and, in a
# sanitizer build, the sanitizers). Called once, after every subdirectory is
# added, so that a new target cannot be forgotten.
function(sorelume_apply_build_flags)
  sorelume_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${SORELUME_WARNINGS}>)
    if(SORELUME_SANITIZE)
      target_compile_options(${target} PRIVATE ${SORELUME_SANITIZER_FLAGS})
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
  endforeach()
endfunction()
