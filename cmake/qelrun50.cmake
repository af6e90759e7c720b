# libqelrun50.so: the environment's shared library, linked whole from the static
# libraries of its subsystems. It exports only what compiled user functions call
# (qelrun50.map): the data-container functions and the allocator, and the launchers' entry.
set(qelrun50_map ${CMAKE_CURRENT_LIST_DIR}/qelrun50.map)
add_library(qelrun50 SHARED ${qelrun50_map})
set_target_properties(qelrun50 PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS ${qelrun50_map})
set(qelrun50_parts runtime comobjrec qdccore values toolkit toolkit_qt expr textio model engine instio editor app)
target_link_libraries(qelrun50 PRIVATE ${qelrun50_parts})
# Whole archives also where the parts name each other as dependencies.
string(REPLACE ";" "," qelrun50_list "${qelrun50_parts}")
set_target_properties(qelrun50 PROPERTIES LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${qelrun50_list}")
target_link_options(qelrun50 PRIVATE "LINKER:--version-script=${qelrun50_map}")
target_include_directories(qelrun50 INTERFACE ${PROJECT_SOURCE_DIR})

# Nothing but the listed functions is exported.
add_test(NAME qelrun50.exports
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:qelrun50> -DMAP=${qelrun50_map}
                 -P ${CMAKE_CURRENT_LIST_DIR}/checkexports.cmake)
set_tests_properties(qelrun50.exports PROPERTIES LABELS runtime)

# A C program linked with the shared library alone, as a compiled user function is.
add_executable(qdcexport_test ${PROJECT_SOURCE_DIR}/runtime/tests/qdcexport_test.c)
target_link_libraries(qdcexport_test PRIVATE qelrun50)
add_test(NAME qelrun50.c_interface COMMAND qdcexport_test)
set_tests_properties(qelrun50.c_interface PROPERTIES LABELS runtime)
