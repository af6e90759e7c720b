# Writes OUT, the class list of FOLDER: FUNCTION calls the USES functions ("|" between
# them), then registers every class whose record the folder's SOURCES define ("|" between
# them), through the header of the folder that declares the class. Run with
# cmake -D... -P at build time.

string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" uses "${USES}")

file(GLOB headers ${ROOT}/${FOLDER}/*.h)
foreach(header ${headers})
  file(READ ${header} text)
  set(text_${header} "${text}")
endforeach()

# Sets `out` to the folder's header declaring class NAME.
function(header_of out name)
  foreach(header ${headers})
    if(text_${header} MATCHES "QEL_CLASS\\([ \t\r\n]*${name}[ \t\r\n]*,"
       OR text_${header} MATCHES "\nclass ${name}[ \t\r\n]*{")
      file(RELATIVE_PATH relative ${ROOT} ${header})
      set(${out} ${relative} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${FOLDER}/: no header declares class ${name}")
endfunction()

set(includes "")
set(decls "")
set(calls "")
foreach(used ${uses})
  string(APPEND decls "void ${used}();\n")
  string(APPEND calls "    ${used}();\n")
endforeach()
set(rows "")
foreach(source ${sources})
  file(READ ${source} text)
  string(REGEX MATCHALL "QEL_DEFINE_CLASS\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*|ClassRecord\\* [A-Za-z_][A-Za-z0-9_]*::classRecord\\(\\) {"
         hits "${text}")
  file(RELATIVE_PATH relative ${ROOT} ${source})
  foreach(hit ${hits})
    string(REGEX REPLACE "^QEL_DEFINE_CLASS\\([ \t\r\n]*|^ClassRecord\\* |::classRecord\\(\\) {$" "" name "${hit}")
    # A class its own source declares is that file's helper, made only there: its
    # record registers itself.
    if(text MATCHES "QEL_CLASS\\([ \t\r\n]*${name}[ \t\r\n]*,")
      continue()
    endif()
    header_of(header ${name})
    list(APPEND includes "#include \"${header}\"")
    string(APPEND rows "        {\"${relative}\", &${name}::classRecord},\n")
  endforeach()
endforeach()
list(APPEND includes "#include \"runtime/classregistry.h\"")
list(REMOVE_DUPLICATES includes)
list(SORT includes)
list(JOIN includes "\n" includeText)
if(rows)
  set(loop "    static constexpr struct {\n        const char* source;\n        ClassRecord* (*record)();\n    } classes[] = {\n${rows}    };\n    for (const auto& c : classes) registerClass(c.source, c.record);\n")
else()
  set(loop "")
endif()
file(WRITE ${OUT}.new
     "// Written by the build (cmake/classlist.cmake) from the sources of ${FOLDER}/.\n\n${includeText}\n\nnamespace qel {\n\n${decls}\nvoid ${FUNCTION}() {\n    static bool registered = false;\n    if (registered) return;\n    registered = true;\n${calls}${loop}}\n\n}  // namespace qel\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
