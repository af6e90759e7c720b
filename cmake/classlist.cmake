# Each folder's classes, registered by one function the build writes from its sources:
# register<Folder>Classes() registers the classes of the folders it uses, then every class
# whose record the folder's sources define (QEL_DEFINE_CLASS, or a classRecord() written
# out), reached through the folder's header that declares it (QEL_CLASS). A program's
# start-up calls the function of its top folder (runtime/classregistry.h).

# qel_class_list(TARGET FOLDER [USES folder...]): TARGET is the folder's library.
function(qel_class_list target folder)
  cmake_parse_arguments(C "" "" "USES" ${ARGN})
  qel_class_function(function ${folder})
  set(uses "")
  foreach(used ${C_USES})
    qel_class_function(usedFunction ${used})
    list(APPEND uses ${usedFunction})
  endforeach()
  set(dir ${PROJECT_BINARY_DIR}/classlists)
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  string(REPLACE ";" "|" sourceArg "${sources}")
  string(REPLACE ";" "|" usesArg "${uses}")
  set(out ${dir}/${folder}/classlist.cpp)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${PROJECT_SOURCE_DIR} -DFOLDER=${folder}
                             -DFUNCTION=${function} -DUSES=${usesArg} -DSOURCES=${sourceArg}
                             -P ${PROJECT_SOURCE_DIR}/cmake/classlistgen.cmake
                     DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/classlistgen.cmake
                     COMMENT "Listing the classes of ${folder}/" VERBATIM)
  target_sources(${target} PRIVATE ${out})
  set_target_properties(${target} PROPERTIES QEL_CLASS_FUNCTION ${function})
endfunction()

# Sets OUT to register<Folder>Classes.
function(qel_class_function out folder)
  string(SUBSTRING ${folder} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${folder} 1 -1 rest)
  set(${out} register${first}${rest}Classes PARENT_SCOPE)
endfunction()

# Appends to the list OUT the class-list functions of LIB and, where LIB has none, of the
# libraries it links.
function(qel_linked_class_functions out lib)
  set(found ${${out}})
  if(TARGET ${lib})
    get_target_property(imported ${lib} IMPORTED)
    if(imported)
      return()
    endif()
    get_target_property(function ${lib} QEL_CLASS_FUNCTION)
    if(function)
      list(APPEND found ${function})
    else()
      get_target_property(linked ${lib} LINK_LIBRARIES)
      get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
      foreach(next ${linked} ${interface})
        if(next AND NOT next MATCHES "NOTFOUND$")
          qel_linked_class_functions(found ${next})
        endif()
      endforeach()
    endif()
  endif()
  list(REMOVE_DUPLICATES found)
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives the program TARGET registerProgramClasses(), which qelEntry, the test programs'
# runTests and the fuzz and benchmark programs call at start-up: it registers the classes
# of the folders among the libraries named (and below them), at least the runtime's.
function(qel_program_classes target)
  set(functions "")
  foreach(lib ${ARGN})
    qel_linked_class_functions(functions ${lib})
  endforeach()
  if(NOT functions)
    set(functions registerRuntimeClasses)
  endif()
  set(decls "")
  set(calls "")
  foreach(function ${functions})
    string(APPEND decls "void ${function}();\n")
    string(APPEND calls "    ${function}();\n")
  endforeach()
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_classes.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT
       "// Written by the build (cmake/classlist.cmake).\n\nnamespace qel {\n\n${decls}\nvoid registerProgramClasses() {\n${calls}}\n\n}  // namespace qel\n")
  target_sources(${target} PRIVATE ${source})
endfunction()
