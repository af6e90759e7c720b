# Checks every #include "folder/..." of the sources under ROOT against the layer order:
# a folder may include its own headers and those of the folders before it, never those
# after it. Run with cmake -DROOT=<tree> -P; each breach is reported as file:line.
cmake_minimum_required(VERSION 3.25)

# Lowest first; folders on one line are one level.
set(levels
  "platform"
  "runtime"
  "values"
  "toolkit"
  "expr textio"
  "model"
  "engine"
  "instio"
  "extcall"
  "kinds"
  "editor"
  "app"
  "tools"
  "bench fuzz client servicemgr control probe launch srvcs")
# Folders kept apart although the order allows it: the model and the engines reach
# colours, fonts and the event loop through interfaces the toolkit fills.
set(apart_model toolkit)
set(apart_engine toolkit)
# Top-level folders that hold no sources of the program.
set(ignored build cmake scripts examples)

set(level 0)
foreach(line IN LISTS levels)
  string(REPLACE " " ";" folders "${line}")
  foreach(folder IN LISTS folders)
    set(level_of_${folder} ${level})
  endforeach()
  math(EXPR level "${level} + 1")
endforeach()

set(breaches)
# Records a breach at the include text `directive` of file `path` (relative to ROOT).
function(report path content directive why)
  string(FIND "${content}" "${directive}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}\n")
  list(LENGTH newlines line)
  if(directive MATCHES "^\n")
    math(EXPR line "${line} + 1")
  endif()
  string(STRIP "${directive}" directive)
  list(APPEND breaches "${path}:${line}: ${directive}: ${why}")
  set(breaches "${breaches}" PARENT_SCOPE)
endfunction()

file(GLOB tops RELATIVE ${ROOT} ${ROOT}/*)
foreach(top IN LISTS tops)
  if(NOT IS_DIRECTORY ${ROOT}/${top} OR top MATCHES "^\\." OR top IN_LIST ignored)
    continue()
  endif()
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp ${ROOT}/${top}/*.c
       ${ROOT}/${top}/*.inc)
  if(NOT DEFINED level_of_${top})
    if(sources)
      list(APPEND breaches "${top}/: a folder of sources that is not in the layer order")
    endif()
    continue()
  endif()
  foreach(path IN LISTS sources)
    file(READ ${ROOT}/${path} content)
    string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*[\"<][A-Za-z0-9_]+/[^\">\n]*[\">]" directives "${content}")
    set(inTests FALSE)
    if(path MATCHES "/tests/|^runtime/testsupport/")
      set(inTests TRUE)
    endif()
    foreach(directive IN LISTS directives)
      string(REGEX MATCH "([\"<])([A-Za-z0-9_]+)/([^\">]*)" _ "${directive}")
      set(used ${CMAKE_MATCH_2})
      set(header "${CMAKE_MATCH_2}/${CMAKE_MATCH_3}")
      if(NOT DEFINED level_of_${used})
        # A system header in angle brackets may share a name with a folder of ours.
        if(IS_DIRECTORY ${ROOT}/${used} AND CMAKE_MATCH_1 STREQUAL "\"")
          report(${path} "${content}" "${directive}" "${used}/ is not in the layer order")
        endif()
      elseif(header MATCHES "^runtime/testsupport/|/tests/" AND NOT inTests)
        report(${path} "${content}" "${directive}" "test code outside the tests")
      elseif(header MATCHES "^runtime/testsupport/")
        # Every folder's tests may use the runtime's test support.
      elseif(level_of_${used} GREATER level_of_${top})
        report(${path} "${content}" "${directive}" "${used}/ lies above ${top}/")
      elseif(used IN_LIST apart_${top})
        report(${path} "${content}" "${directive}" "${top}/ is kept apart from ${used}/")
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches)
  foreach(breach IN LISTS breaches)
    message(NOTICE "${breach}")
  endforeach()
  list(LENGTH breaches count)
  message(FATAL_ERROR "${count} breaches of the layer order")
endif()
message(STATUS "every include follows the layer order")
