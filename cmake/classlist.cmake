# Each folder's classes, registered by one function the build writes from its sources:
# register<Folder>Classes() registers the classes of the folders it uses, then every class
# whose record the folder's sources define (QEL_DEFINE_CLASS). A program's start-up calls
# registerProgramClasses(), written likewise for the folders it links and from its own
# sources (runtime/classregistry.h). Nothing registers itself: the runtime aborts at a class
# whose record is made but not registered.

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
  string(REPLACE ";" "|" usesArg "${uses}")
  set(out ${dir}/${folder}/classlist.cpp)
  qel_write_class_list(${out} ${folder}/ ${function} "${usesArg}" "${sources}")
  target_sources(${target} PRIVATE ${out})
  set_target_properties(${target} PROPERTIES QEL_CLASS_FUNCTION ${function})
endfunction()

# Writes OUT at build time: FUNCTION calls the functions USES ("|" between them) and
# registers the classes of SOURCES, which WHAT names.
function(qel_write_class_list out what function uses sources)
  string(REPLACE ";" "|" sourceArg "${sources}")
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DROOT=${PROJECT_SOURCE_DIR} -DWHAT=${what}
                             -DFUNCTION=${function} -DUSES=${uses} -DSOURCES=${sourceArg}
                             -P ${PROJECT_SOURCE_DIR}/cmake/classlistgen.cmake
                     DEPENDS ${sources} ${PROJECT_SOURCE_DIR}/cmake/classlistgen.cmake
                     COMMENT "Listing the classes of ${what}" VERBATIM)
endfunction()

# Sets OUT to register<Folder>Classes; a library of part of a folder, folder_part, gets
# register<Folder><Part>Classes.
function(qel_class_function out folder)
  string(REPLACE "_" ";" words ${folder})
  set(name register)
  foreach(word ${words})
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND name ${first}${rest})
  endforeach()
  set(${out} ${name}Classes PARENT_SCOPE)
endfunction()

# Appends to qel_functions the class-list function of LIB or, where LIB has none, to
# qel_sources its sources and goes on to the libraries it links.
function(qel_linked_classes lib)
  if(NOT TARGET ${lib} OR lib IN_LIST qel_seen)
    return()
  endif()
  get_target_property(imported ${lib} IMPORTED)
  if(imported)
    return()
  endif()
  list(APPEND qel_seen ${lib})
  get_target_property(function ${lib} QEL_CLASS_FUNCTION)
  if(function)
    list(APPEND qel_functions ${function})
  else()
    get_target_property(sources ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    foreach(source ${sources})
      if(source MATCHES "\\.cpp$" AND NOT source MATCHES "^\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${source} generated)
        if(NOT generated)
          list(APPEND qel_sources ${source})
        endif()
      endif()
    endforeach()
    # Sources compiled in batches (qel_batches) are read themselves.
    get_property(batched GLOBAL PROPERTY QEL_BATCHED_SOURCES)
    foreach(row ${batched})
      if(row MATCHES "^${lib}\t(.*)$")
        list(APPEND qel_sources ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_1})
      endif()
    endforeach()
    get_target_property(linked ${lib} LINK_LIBRARIES)
    get_target_property(interface ${lib} INTERFACE_LINK_LIBRARIES)
    foreach(next ${linked} ${interface})
      if(next AND NOT next MATCHES "NOTFOUND$")
        qel_linked_classes(${next})
      endif()
    endforeach()
  endif()
  set(qel_seen ${qel_seen} PARENT_SCOPE)
  set(qel_functions ${qel_functions} PARENT_SCOPE)
  set(qel_sources ${qel_sources} PARENT_SCOPE)
endfunction()

# Gives the program TARGET registerProgramClasses(), which qelEntry, the test programs'
# runTests and the fuzz and benchmark programs call at start-up: it registers the classes
# of the folders among the libraries it links and those named (and below them), at least
# the runtime's, then the classes its own sources and its other libraries' define.
function(qel_program_classes target)
  set(qel_seen "")
  set(qel_functions "")
  set(qel_sources "")
  foreach(lib ${target} ${ARGN})
    qel_linked_classes(${lib})
  endforeach()
  if(NOT qel_functions)
    set(qel_functions registerRuntimeClasses)
  endif()
  list(REMOVE_DUPLICATES qel_sources)
  string(REPLACE ";" "|" uses "${qel_functions}")
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_classes.cpp)
  qel_write_class_list(${source} "the program ${target}" registerProgramClasses "${uses}" "${qel_sources}")
  target_sources(${target} PRIVATE ${source})
endfunction()
