# Run as a script once a platform module is linked (vantor_platform_module
# in platform/CMakeLists.txt): lists the names of ours the module leaves to
# the program, from its undefined dynamic symbols, in two files the
# programs of a build of static libraries link with:
#
#   IMPORTS  a dynamic list: the program exports these names, and no other
#   EXTRACT  "-u NAME" lines: the program takes them from our static
#            libraries though nothing else in it needs them
#
# Each file is rewritten only when its text changes.
#
#   cmake -DNM=nm -DMODULE=libvantor_x.so -DIMPORTS=x.imports -DEXTRACT=x.extract -P ModuleImports.cmake
execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} could not read ${MODULE}")
endif()
# Ours: the names of the namespaces the platform layer's modules use (the
# functions, members, vtables and type information of win::, web:: and
# editor::); the rest comes from the system's libraries.
string(REGEX MATCHALL "_Z(T[VIS])?NK?(3win|3web|6editor)[A-Za-z0-9_]*" names "${symbols}")
list(REMOVE_DUPLICATES names)
list(SORT names)
set(imports "{\n")
set(extract "")
foreach(name ${names})
  string(APPEND imports "  ${name};\n")
  string(APPEND extract "-u ${name}\n")
endforeach()
string(APPEND imports "};\n")
foreach(pair "IMPORTS;imports" "EXTRACT;extract")
  list(GET pair 0 file)
  list(GET pair 1 text)
  set(old "")
  if(EXISTS ${${file}})
    file(READ ${${file}} old)
  endif()
  # A module that takes nothing of ours still gets its (empty) files.
  if(NOT EXISTS ${${file}} OR NOT old STREQUAL "${${text}}")
    file(WRITE ${${file}} "${${text}}")
  endif()
endforeach()
