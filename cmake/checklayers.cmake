# Checks every #include "folder/..." of the sources under ROOT against the layer order:
# a folder may include its own headers and those of the folders before it, never those
# after it. Folders on one level may include each other, but only one way: a cycle among
# them is a breach, reported at each folder's first include on the cycle together with the
# include that leads back. Run with cmake -DROOT=<tree> -P; each breach is reported as
# file:line.
cmake_minimum_required(VERSION 3.25)
# A relative ROOT would glob nothing and pass every tree.
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Lowest first; folders on one line are one level.
set(levels
  "platform"
  "tarq probe srvcs"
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
  "bench fuzz client servicemgr control launch")
# Folders kept apart although the order allows it: the model, the engines and the kinds
# reach colours, fonts, the event loop and the tone sounder through interfaces the
# toolkit fills.
set(apart_model toolkit)
set(apart_engine toolkit)
set(apart_kinds toolkit)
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
# Sets `out` to "path:line: #include ..." for the include text `directive` of file `path`.
function(locate path content directive out)
  string(FIND "${content}" "${directive}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}\n")
  list(LENGTH newlines line)
  if(directive MATCHES "^\n")
    math(EXPR line "${line} + 1")
  endif()
  string(STRIP "${directive}" directive)
  set(${out} "${path}:${line}: ${directive}" PARENT_SCOPE)
endfunction()

# Records a breach at the include text `directive` of file `path` (relative to ROOT).
function(report path content directive why)
  locate(${path} "${content}" "${directive}" where)
  list(APPEND breaches "${where}: ${why}")
  set(breaches "${breaches}" PARENT_SCOPE)
endfunction()

# Sets `out` to TRUE when folder `from` reaches folder `to` through includes on their level.
function(reaches from to out)
  set(seen ${from})
  set(pending ${from})
  while(pending)
    list(POP_FRONT pending folder)
    foreach(next IN LISTS sideways_${folder})
      if(next STREQUAL to)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
      if(NOT next IN_LIST seen)
        list(APPEND seen ${next})
        list(APPEND pending ${next})
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Folders that include another of their level, in the order met; sideways_<a> lists the
# folders a includes, and sideways_<a>_<b> is where a first includes b.
set(sideways)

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
      elseif(header MATCHES "^runtime/testsupport/" AND (inTests OR path MATCHES "^bench/"))
        # Every folder's tests may use the runtime's test support, and so may the
        # benchmarks, which start the same peers (the instrument simulator).
      elseif(header MATCHES "^runtime/testsupport/|/tests/" AND NOT inTests)
        report(${path} "${content}" "${directive}" "test code outside the tests")
      elseif(level_of_${used} GREATER level_of_${top})
        report(${path} "${content}" "${directive}" "${used}/ lies above ${top}/")
      elseif(used IN_LIST apart_${top})
        report(${path} "${content}" "${directive}" "${top}/ is kept apart from ${used}/")
      elseif(level_of_${used} EQUAL level_of_${top} AND NOT used STREQUAL top
             AND NOT DEFINED sideways_${top}_${used})
        locate(${path} "${content}" "${directive}" sideways_${top}_${used})
        list(APPEND sideways_${top} ${used})
        if(NOT top IN_LIST sideways)
          list(APPEND sideways ${top})
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

# An include from a to b on one level is a breach when b leads back to a; the breach names
# b's first include on the way back.
foreach(from IN LISTS sideways)
  foreach(to IN LISTS sideways_${from})
    foreach(back IN LISTS sideways_${to})
      if(back STREQUAL from)
        set(closes TRUE)
      else()
        reaches(${back} ${from} closes)
      endif()
      if(closes)
        string(REGEX MATCH "^[^ ]+:[0-9]+" by "${sideways_${to}_${back}}")
        list(APPEND breaches "${sideways_${from}_${to}}: ${to}/ leads back to ${from}/ on their shared level, by ${by}")
        break()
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
