# Installs the build folder BUILD into PREFIX, then runs the installed qelrun: on PROGRAM,
# which prints the install folder the program found, and on an installed example.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} OUTPUT_QUIET RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the installation failed: ${failed}")
endif()

foreach(file bin/qel bin/qelrun lib/libtarq.so qel.hlp helponhelp.hlp bitmaps/default.gif bitmaps/ridavir3.iri
             examples/countprint.qel examples/drivers/dmm.id)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()

# The machine's own record of an install folder would stand in for the one found.
set(ENV{XDG_CONFIG_HOME} ${PREFIX}/config)
set(ENV{LSAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND ${PREFIX}/bin/qelrun ${PROGRAM} OUTPUT_VARIABLE found ERROR_VARIABLE errors
                RESULT_VARIABLE failed)
string(STRIP "${found}" found)
if(failed OR NOT found STREQUAL PREFIX)
  message(FATAL_ERROR "the installed qelrun found the install folder '${found}', not '${PREFIX}' (${failed}): ${errors}")
endif()

execute_process(COMMAND ${PREFIX}/bin/qelrun ${PREFIX}/examples/countprint.qel OUTPUT_VARIABLE printed
                ERROR_VARIABLE errors RESULT_VARIABLE failed)
if(failed OR NOT printed MATCHES "9 squared is 81")
  message(FATAL_ERROR "the installed example did not run (${failed}): ${printed}${errors}")
endif()
file(REMOVE_RECURSE ${PREFIX})
