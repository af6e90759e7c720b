# Runs the file-local name check on the sources in filelocalnames/, whose clashes.txt
# lists every clash they hold, and fails unless the check fails and reports exactly those;
# run with cmake -DPYTHON=<interpreter> -P.
set(tree ${CMAKE_CURRENT_LIST_DIR}/filelocalnames)
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/../filelocalnames.py ${tree} ${tree}/sources.txt
                RESULT_VARIABLE failed OUTPUT_VARIABLE reported)
if(NOT failed)
  message(FATAL_ERROR "the check passed sources with clashes")
endif()
file(READ ${tree}/clashes.txt expected)
if(NOT reported STREQUAL expected)
  message(FATAL_ERROR "expected:\n${expected}reported:\n${reported}")
endif()
