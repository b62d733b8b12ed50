# Libraries, their layers and the executables built on them.
#
# Every source folder is one library. Its folder and the libraries it
# stands on are declared once, in cmake/libraries.txt, which tools/check-layers
# and tools/make-layout-doc read too. Each target compiles against a "view": a
# folder of links in the build tree that shows only the source folders of
# the target's own library and of the libraries below it. An include that
# reaches upward (core including world, say) therefore does not compile.
# The math library shows only its public headers ("V3D/...") to the
# libraries above it, and so does the drawing layer ("GLV3D/...").

set(VANTOR_VIEWS ${CMAKE_BINARY_DIR}/views)

# The graph: each library's folder (VANTOR_DIR_<name>), what it stands on
# (VANTOR_DEPS_<name>) and what its tests stand on besides
# (VANTOR_TEST_DEPS_<name>), read before any library is declared, so that a
# view may name a library whose folder joins the build later.
set(VANTOR_GRAPH ${VANTOR_ROOT}/cmake/libraries.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VANTOR_GRAPH})
file(STRINGS ${VANTOR_GRAPH} _vantor_graph_lines REGEX "^[^#]")
set(_vantor_graph)
foreach(line IN LISTS _vantor_graph_lines)
  if(NOT line MATCHES "^([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|[^|]+$")
    message(FATAL_ERROR "cmake/libraries.txt: not \"name | folder | stands on | tests also stand on | holds\": ${line}")
  endif()
  string(STRIP "${CMAKE_MATCH_1}" name)
  string(STRIP "${CMAKE_MATCH_2}" dir)
  separate_arguments(deps UNIX_COMMAND "${CMAKE_MATCH_3}")
  separate_arguments(test_deps UNIX_COMMAND "${CMAKE_MATCH_4}")
  if(name IN_LIST _vantor_graph)
    message(FATAL_ERROR "cmake/libraries.txt: ${name} is declared twice")
  endif()
  # A library stands only on those declared before it: the graph has no
  # cycle.
  foreach(dep ${deps})
    if(NOT dep IN_LIST _vantor_graph)
      message(FATAL_ERROR "cmake/libraries.txt: ${name} stands on ${dep}, which is not declared above it")
    endif()
  endforeach()
  list(APPEND _vantor_graph ${name})
  set_property(GLOBAL PROPERTY VANTOR_DIR_${name} ${dir})
  set_property(GLOBAL PROPERTY VANTOR_DEPS_${name} ${deps})
  set_property(GLOBAL PROPERTY VANTOR_TEST_DEPS_${name} ${test_deps})
endforeach()
foreach(name ${_vantor_graph})
  get_property(test_deps GLOBAL PROPERTY VANTOR_TEST_DEPS_${name})
  foreach(dep ${test_deps})
    if(NOT dep IN_LIST _vantor_graph)
      message(FATAL_ERROR "cmake/libraries.txt: the tests of ${name} stand on ${dep}, which is not declared")
    endif()
  endforeach()
endforeach()
set_property(GLOBAL PROPERTY VANTOR_LIBRARIES ${_vantor_graph})

# The folders a view shows for one library: its own (for the math library
# also its private sources) and, for libraries above it, its public part.
function(_vantor_view_entries lib own out)
  get_property(dir GLOBAL PROPERTY VANTOR_DIR_${lib})
  if(dir STREQUAL "v3dcpp")
    set(entries "V3D=v3dcpp/include/V3D")
    if(own)
      list(APPEND entries "v3dcpp=v3dcpp")
    endif()
  elseif(dir STREQUAL "glv3dcpp")
    set(entries "GLV3D=glv3dcpp/include/GLV3D")
    if(own)
      list(APPEND entries "glv3dcpp=glv3dcpp")
    endif()
  else()
    set(entries "${dir}=${dir}")
  endif()
  set(${out} ${entries} PARENT_SCOPE)
endfunction()

# The library and every library below it, each once.
function(vantor_closure out)
  set(todo ${ARGN})
  set(seen)
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    get_property(deps GLOBAL PROPERTY VANTOR_DEPS_${lib})
    list(APPEND todo ${deps})
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Gives a target the view of `own` (a library whose private sources it may
# see, or empty) and of the libraries it stands on.
function(vantor_view target own)
  set(view ${VANTOR_VIEWS}/${target})
  file(REMOVE_RECURSE ${view})
  file(MAKE_DIRECTORY ${view})
  vantor_closure(libs ${own} ${ARGN})
  set(names)
  foreach(lib ${libs})
    if(lib STREQUAL own)
      _vantor_view_entries(${lib} TRUE entries)
    else()
      _vantor_view_entries(${lib} FALSE entries)
    endif()
    foreach(entry ${entries})
      string(REPLACE "=" ";" pair ${entry})
      list(GET pair 0 name)
      list(GET pair 1 _vantor_source_${name})
      list(APPEND names ${name})
    endforeach()
  endforeach()
  # A library's folder may lie inside another's (toolkit/common/res inside
  # toolkit/common): the outer link, made first, already shows the inner.
  list(SORT names)
  foreach(name ${names})
    set(source ${_vantor_source_${name}})
    if(EXISTS ${view}/${name})
      continue()
    endif()
    get_filename_component(parent ${view}/${name} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${VANTOR_ROOT}/${source} ${view}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view})
endfunction()

# vantor_library(name): the library of one source folder (static, or
# shared in the sanitized build: VANTOR_LIBRARY_KIND), built from every .cpp
# below the folder cmake/libraries.txt gives it, standing on the libraries
# it names there. Nothing relies on static initialisers: each library that
# declares reflected classes has one registration function that start-up
# and the test executables call.
function(vantor_library name)
  get_property(libraries GLOBAL PROPERTY VANTOR_LIBRARIES)
  if(ARGN)
    message(FATAL_ERROR "vantor_library(${name} ${ARGN}): a library's folder and what it stands on "
                        "are declared in cmake/libraries.txt alone")
  elseif(NOT name IN_LIST libraries)
    message(FATAL_ERROR "vantor_library(${name}): no line of cmake/libraries.txt declares it")
  endif()
  get_property(dir GLOBAL PROPERTY VANTOR_DIR_${name})
  get_property(deps GLOBAL PROPERTY VANTOR_DEPS_${name})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${VANTOR_ROOT}/${dir}/*.cpp)
  # A subfolder with a CMakeLists.txt of its own is a library of its own
  # (Rendering/scenegraph inside Rendering): its sources are not ours.
  file(GLOB_RECURSE nested LIST_DIRECTORIES false ${VANTOR_ROOT}/${dir}/*/CMakeLists.txt)
  foreach(file ${nested})
    get_filename_component(sub ${file} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${sub}/")
  endforeach()
  if(NOT srcs)
    message(FATAL_ERROR "${dir} has no sources")
  endif()
  add_library(${name} ${VANTOR_LIBRARY_KIND} ${srcs})
  target_link_libraries(${name} PUBLIC ${deps} Threads::Threads)
  vantor_view(${name} ${name} ${deps})
endfunction()

# Once every folder has joined the build: each library of the graph is
# built, and the libraries each one links among them are written to
# vantor-libraries.txt in the build folder ("name|folder|deps", deps
# separated by blanks), which the check of docs/layout.md compares with the
# page's table.
function(vantor_write_libraries)
  get_property(libraries GLOBAL PROPERTY VANTOR_LIBRARIES)
  set(text)
  foreach(lib ${libraries})
    if(NOT TARGET ${lib})
      message(FATAL_ERROR "cmake/libraries.txt declares ${lib}, but no folder builds it")
    endif()
    get_property(dir GLOBAL PROPERTY VANTOR_DIR_${lib})
    get_target_property(links ${lib} LINK_LIBRARIES)
    set(deps)
    foreach(link ${links})
      if(link IN_LIST libraries)
        list(APPEND deps ${link})
      endif()
    endforeach()
    string(REPLACE ";" " " deps "${deps}")
    string(APPEND text "${lib}|${dir}|${deps}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vantor-libraries.txt CONTENT "${text}")
endfunction()

# Links an executable with libraries (those below them come through their
# public dependencies) and gives it their view.
function(vantor_link target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  vantor_view(${target} "" ${ARGN})
endfunction()

# The same for the tests of one library, which may see its private sources
# and use what cmake/libraries.txt says its tests stand on besides, and the
# libraries named after it (a module of the tests' own resources, say).
function(vantor_link_tests target lib)
  get_property(extra GLOBAL PROPERTY VANTOR_TEST_DEPS_${lib})
  target_link_libraries(${target} PRIVATE ${lib} ${extra} ${ARGN})
  vantor_view(${target} ${lib} ${extra} ${ARGN})
endfunction()

# Precompiled headers. Most of a compile is spent reading the same headers
# again: the standard library, the object model's reflection and, in the
# tests, GoogleTest. Each library precompiles these and the heaviest headers
# its sources share (named through its view, so that a header a library may
# not see still does not compile); its tests precompile the same and
# GoogleTest. Headers are still checked to compile on their own
# (tools/check-headers), which a precompiled header cannot hide.
#
# A precompiled header costs more to make than one compile that reads its
# headers (GoogleTest and the standard set: about 7 CPU-s against 6 for a
# test batch that reads them itself, and 1.4 for one that loads it), so it
# pays only where several compiles load it: a library compiled in one unit
# reads its headers itself, and the tests that would load a set of their
# own in fewer than three units load the one set of GoogleTest and the
# standard headers that every such test executable shares.
set(VANTOR_PCH_STANDARD <algorithm> <cmath> <cstdint> <cstring> <functional> <map> <memory> <mutex>
    <stdexcept> <string> <unordered_map> <utility> <vector>)

# The compiles of a target's sources: one per unity batch and one per
# source that compiles alone (cmake/unity-excluded.txt), or one per source.
function(_vantor_compile_units target out)
  get_target_property(srcs ${target} SOURCES)
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|cxx|cc|c)$")
  list(LENGTH srcs count)
  get_target_property(unity ${target} UNITY_BUILD)
  get_target_property(batch ${target} UNITY_BUILD_BATCH_SIZE)
  if(unity AND batch GREATER 0)
    set(alone 0)
    if(EXISTS ${VANTOR_ROOT}/cmake/unity-excluded.txt)
      file(STRINGS ${VANTOR_ROOT}/cmake/unity-excluded.txt excluded REGEX "^[^#]")
      foreach(src ${srcs})
        file(RELATIVE_PATH rel ${VANTOR_ROOT} ${src})
        if(rel IN_LIST excluded)
          math(EXPR alone "${alone} + 1")
        endif()
      endforeach()
    endif()
    math(EXPR count "(${count} - ${alone} + ${batch} - 1) / ${batch} + ${alone}")
  endif()
  set(${out} ${count} PARENT_SCOPE)
endfunction()

# vantor_precompile(lib headers...): the library's sources and its tests'
# sources begin with the standard headers above and `headers`.
function(vantor_precompile lib)
  set_property(GLOBAL PROPERTY VANTOR_PCH_${lib} ${ARGN})
  _vantor_compile_units(${lib} units)
  if(units GREATER 1)
    target_precompile_headers(${lib} PRIVATE ${VANTOR_PCH_STANDARD} ${ARGN})
  endif()
endfunction()

# The precompiled headers of a test executable of `lib`: its own set of
# GoogleTest, the standard headers and the library's, or the shared one.
function(vantor_precompile_tests target lib)
  get_property(own GLOBAL PROPERTY VANTOR_PCH_${lib})
  _vantor_compile_units(${target} units)
  if((own AND units GREATER 2) OR (target IN_LIST VANTOR_OPTIMISED AND units GREATER 1))
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${VANTOR_PCH_STANDARD} ${own})
    return()
  elseif(target IN_LIST VANTOR_OPTIMISED)
    return()
  endif()
  # The shared set is made by a program of its own that does nothing, with
  # the flags of the test executables that load it: GoogleTest's, and
  # -pthread for all (a set made without it is refused by a compile with
  # it, which the tests standing on GLib's libraries get from them).
  if(NOT TARGET vantor_test_pch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/vantor_test_pch.cpp CONTENT "int main() { return 0; }\n")
    add_executable(vantor_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/vantor_test_pch.cpp)
    target_link_libraries(vantor_test_pch PRIVATE GTest::gtest)
    target_compile_options(vantor_test_pch PRIVATE -pthread)
    target_precompile_headers(vantor_test_pch PRIVATE <gtest/gtest.h> ${VANTOR_PCH_STANDARD})
  endif()
  target_compile_options(${target} PRIVATE -pthread)
  target_precompile_headers(${target} REUSE_FROM vantor_test_pch)
endfunction()
