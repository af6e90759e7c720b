# Includes follow the layer order (checklayers.cmake), so that no cycle between folders
# can come back; the second test shows the check finds what it should.
add_test(NAME build.layers COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
                                   -P ${CMAKE_CURRENT_LIST_DIR}/checklayers.cmake)
add_test(NAME build.layers_check COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/tests/checklayers_test.cmake)
set_tests_properties(build.layers build.layers_check PROPERTIES LABELS build)
