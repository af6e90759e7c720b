# Registers a GoogleTest program with CTest as one test per test suite instead of one per
# test case: each process start under the sanitizers costs more than most cases take, and a
# suite's cases share their fixtures' set-up code anyway. The suites are listed after each
# build, so CTest sees new ones without a new configure. SKIP names suites registered
# otherwise.
function(qel_discover_suites target)
  cmake_parse_arguments(D "" "PREFIX;LABELS" "SKIP" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DOUT=${list_file} "-DPREFIX=${D_PREFIX}"
            "-DLABELS=${D_LABELS}" "-DSKIP=${D_SKIP}" -DWORKDIR=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/listsuites.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
