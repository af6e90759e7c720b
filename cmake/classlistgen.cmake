# Writes OUT, a class list: FUNCTION calls the USES functions ("|" between them), then
# registers every class whose record the SOURCES define ("|" between them), through the
# accessor qelClass_X that QEL_DEFINE_CLASS gives it (or a source writes out). A record
# written out by hand with no accessor is left to its source to register. Run with
# cmake -D... -P at build time.

string(REPLACE "|" ";" sources "${SOURCES}")
string(REPLACE "|" ";" uses "${USES}")

set(decls "")
set(calls "")
foreach(used ${uses})
  string(APPEND decls "void ${used}();\n")
  string(APPEND calls "    ${used}();\n")
endforeach()
set(rows "")
foreach(source ${sources})
  file(READ ${source} text)
  string(REGEX MATCHALL "QEL_DEFINE_CLASS\\([ \t\r\n]*[A-Za-z_][A-Za-z0-9_]*|ClassRecord\\* qelClass_[A-Za-z0-9_]+\\(\\) {"
         hits "${text}")
  file(RELATIVE_PATH relative ${ROOT} ${source})
  foreach(hit ${hits})
    string(REGEX REPLACE "^QEL_DEFINE_CLASS\\([ \t\r\n]*|^ClassRecord\\* qelClass_|\\(\\) {$" "" name "${hit}")
    string(APPEND decls "extern \"C\" ClassRecord* qelClass_${name}();\n")
    string(APPEND rows "        {\"${relative}\", &qelClass_${name}},\n")
  endforeach()
endforeach()
if(rows)
  set(loop "    registerClasses({\n${rows}    });\n")
else()
  set(loop "")
endif()
file(WRITE ${OUT}.new
     "// Written by the build (cmake/classlist.cmake) from the sources of ${WHAT}.\n\n#include \"runtime/classregistry.h\"\n\nnamespace qel {\n\n${decls}\nvoid ${FUNCTION}() {\n    static bool registered = false;\n    if (registered) return;\n    registered = true;\n${calls}${loop}}\n\n}  // namespace qel\n")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
