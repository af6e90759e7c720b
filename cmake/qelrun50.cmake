# libqelrun50.so: the environment's shared library, linked whole from the static
# libraries of its subsystems. It exports only what compiled user functions call
# (qelrun50.map): the data-container functions and the allocator, and the launchers' entry;
# and what the drivers' module takes from it.
set(qelrun50_map ${CMAKE_CURRENT_LIST_DIR}/qelrun50.map)
set(qelrun50_exports ${CMAKE_CURRENT_BINARY_DIR}/qelrun50_exports.map)
add_library(qelrun50 SHARED ${qelrun50_exports})
set_target_properties(qelrun50 PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS ${qelrun50_exports})
set(qelrun50_parts platform runtime extcall qdccore values toolkit expr textio model engine instio kinds editor app)
target_link_libraries(qelrun50 PRIVATE ${qelrun50_parts})
qel_program_classes(qelrun50 app)
# Whole archives also where the parts name each other as dependencies.
string(REPLACE ";" "," qelrun50_list "${qelrun50_parts}")
set_target_properties(qelrun50 PROPERTIES LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,${qelrun50_list}")
target_link_options(qelrun50 PRIVATE "LINKER:--version-script=${qelrun50_exports}")
target_include_directories(qelrun50 INTERFACE ${PROJECT_SOURCE_DIR})

# The drivers that draw through Qt, a module beside the library that the toolkit loads
# when the first window opens (toolkit/screendriver.h): a start without windows never
# loads Qt. The module takes everything else from the library, so every global is the
# library's one copy.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui PrintSupport)
find_package(PNG REQUIRED)
add_library(qeldrivers MODULE $<TARGET_OBJECTS:toolkit_qt>)
target_link_libraries(qeldrivers PRIVATE qelrun50 Qt6::Widgets Qt6::Gui Qt6::PrintSupport PNG::PNG)
# A symbol the library does not export, or one of a library missing from the link, fails
# here in every build, not when the first window opens; and the library itself links
# without the drivers.
target_link_options(qeldrivers PRIVATE "LINKER:-z,defs")
target_link_options(qelrun50 PRIVATE "LINKER:-z,defs")
list(TRANSFORM qelrun50_parts REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE qelrun50_archives)
add_custom_command(OUTPUT ${qelrun50_exports}
                   COMMAND ${CMAKE_CURRENT_LIST_DIR}/driverimports.sh ${qelrun50_exports} ${qelrun50_map}
                           $<TARGET_FILE:toolkit_qt> ${qelrun50_archives}
                   DEPENDS ${qelrun50_map} ${CMAKE_CURRENT_LIST_DIR}/driverimports.sh toolkit_qt ${qelrun50_parts}
                   COMMENT "Exports of libqelrun50.so the drivers' module takes"
                   VERBATIM)

# Nothing but the listed functions and the drivers' imports is exported.
add_test(NAME qelrun50.exports
         COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:qelrun50> -DMAP=${qelrun50_exports}
                 -P ${CMAKE_CURRENT_LIST_DIR}/checkexports.cmake)
set_tests_properties(qelrun50.exports PROPERTIES LABELS runtime)

# A C program linked with the shared library alone, as a compiled user function is.
add_executable(qdcexport_test ${PROJECT_SOURCE_DIR}/runtime/tests/qdcexport_test.c)
target_link_libraries(qdcexport_test PRIVATE qelrun50)
add_test(NAME qelrun50.c_interface COMMAND qdcexport_test)
set_tests_properties(qelrun50.c_interface PROPERTIES LABELS runtime)
