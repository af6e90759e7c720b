# Writes OUT: one add_test per test suite of the GoogleTest program EXE, named
# PREFIX<suite> and labelled LABELS, but for the suites listed in SKIP. Run with cmake -P
# after EXE is built.
execute_process(COMMAND ${EXE} --gtest_list_tests OUTPUT_VARIABLE listing RESULT_VARIABLE failed
                WORKING_DIRECTORY ${WORKDIR} TIMEOUT 120)
if(failed)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} --gtest_list_tests failed (${failed}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
# Programs that start an X server of their own run one at a time: X servers started together
# can take each other's sockets, and a client then cannot reach its server.
set(lock "")
if(LABELS MATCHES "_xvfb$")
  set(lock " RESOURCE_LOCK xserver")
endif()
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite line starts in column 0 and ends with a dot, before any comment on the line.
  if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND SKIP "${suite}" skipped)
    if(NOT skipped EQUAL -1)
      continue()
    endif()
    string(APPEND script "add_test([==[${PREFIX}${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${PREFIX}${suite}]==] PROPERTIES LABELS [==[${LABELS}]==] "
      "WORKING_DIRECTORY [==[${WORKDIR}]==]${lock})\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "${EXE} lists no test suite")
endif()
file(WRITE ${OUT} "${script}")
