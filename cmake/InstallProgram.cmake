# SPDX-License-Identifier: LGPL-2.1-or-later
# Installs a program into the folder it shares with its plug-in and data
# files, and links it from bin/ so that it is on the path.
function(sorelume_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${SORELUME_INSTALL_DIR})
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(RELATIVE_PATH link_target \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\"
         \"\${CMAKE_INSTALL_PREFIX}/${SORELUME_INSTALL_DIR}/${target}\")
    execute_process(COMMAND \${CMAKE_COMMAND} -E create_symlink \${link_target}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\")
    message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target} -> \${link_target}\")")
endfunction()
