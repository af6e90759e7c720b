# Includes follow the layer order (checklayers.cmake), so that no cycle between folders
# can come back; the second test shows the check finds what it should.
add_test(NAME build.layers COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}
                                   -P ${CMAKE_CURRENT_LIST_DIR}/checklayers.cmake)
add_test(NAME build.layers_check COMMAND ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_LIST_DIR}/tests/checklayers_test.cmake)
set_tests_properties(build.layers build.layers_check PROPERTIES LABELS build)

# The model and the engines reach colours, fonts and the event loop through interfaces
# the toolkit fills at start-up, so they run where no drawing is; configuring fails when
# one of them links the toolkit again, however indirectly.
function(qel_link_closure target out)
  set(seen ${${out}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(imported ${target} IMPORTED)
    if(imported AND property STREQUAL "LINK_LIBRARIES")
      continue()
    endif()
    get_target_property(libs ${target} ${property})
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(TARGET ${lib} AND NOT lib IN_LIST seen)
        list(APPEND seen ${lib})
        qel_link_closure(${lib} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
foreach(target model engine)
  set(closure)
  qel_link_closure(${target} closure)
  if(toolkit IN_LIST closure OR toolkit_qt IN_LIST closure)
    message(FATAL_ERROR "${target} links the toolkit")
  endif()
endforeach()
