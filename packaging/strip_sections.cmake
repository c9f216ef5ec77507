# Run at install time after the programs are installed: when the install strips them (cpack,
# cmake --install --strip), also take out the .comment and .note sections the compiler and the C
# runtime's start files leave, as Debian's dh_strip does. Expects lavalamp_objcopy and
# lavalamp_programs (paths under the prefix), set by packaging/CMakeLists.txt.
if(CMAKE_INSTALL_DO_STRIP)
  foreach(program ${lavalamp_programs})
    execute_process(
      COMMAND ${lavalamp_objcopy} --remove-section=.comment --remove-section=.note
              $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
endif()
