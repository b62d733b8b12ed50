# vantor_resources(TARGET SOURCE.vres MODULE NAME FUNCTION FUNC [APPLICATION]
#                  [AGAINST OTHER.vres...] [REQUIRE LIST] [ROOT DIR])
#
# A library of one module's resources: tools/rescomp compiles the
# description (file names in it start from res/, or from ROOT) into
# ${CMAKE_BINARY_DIR}/generated/resources/TARGET.cpp and TARGET.h, whose
# FUNC registers the module. AGAINST names the descriptions of the modules
# registered beside it, so that a (type, id) defined twice fails the build;
# REQUIRE lists the ids the module must define.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(vantor_resources target source)
  cmake_parse_arguments(R "APPLICATION" "MODULE;FUNCTION;REQUIRE;ROOT" "AGAINST" ${ARGN})
  if(NOT R_ROOT)
    set(R_ROOT res)
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/resources)
  set(args --module ${R_MODULE} --function ${R_FUNCTION} --root ${VANTOR_ROOT}/${R_ROOT}
           --out ${out}/${target}.cpp --header ${out}/${target}.h
           --header-include resources/${target}.h)
  set(deps ${VANTOR_ROOT}/${source} ${VANTOR_ROOT}/tools/rescomp/rescomp.py)
  if(R_APPLICATION)
    list(APPEND args --application)
  endif()
  foreach(other ${R_AGAINST})
    list(APPEND args --against ${VANTOR_ROOT}/${other})
    list(APPEND deps ${VANTOR_ROOT}/${other})
  endforeach()
  if(R_REQUIRE)
    list(APPEND args --require ${VANTOR_ROOT}/${R_REQUIRE})
    list(APPEND deps ${VANTOR_ROOT}/${R_REQUIRE})
  endif()
  file(GLOB_RECURSE art CONFIGURE_DEPENDS ${VANTOR_ROOT}/${R_ROOT}/*)
  add_custom_command(
    OUTPUT ${out}/${target}.cpp ${out}/${target}.h
    COMMAND Python3::Interpreter ${VANTOR_ROOT}/tools/rescomp/rescomp.py ${VANTOR_ROOT}/${source} ${args}
    DEPENDS ${deps} ${art}
    COMMENT "Compiling the resources of ${R_MODULE}"
    VERBATIM)
  add_library(${target} ${VANTOR_LIBRARY_KIND} ${out}/${target}.cpp)
  # A library of the graph (cmake/libraries.txt) has its folder and what it
  # stands on there; a module of a test's or a program's own stands on the
  # resources layer beside the description.
  get_filename_component(dir ${source} DIRECTORY)
  get_property(libraries GLOBAL PROPERTY VANTOR_LIBRARIES)
  if(target IN_LIST libraries)
    get_property(declared GLOBAL PROPERTY VANTOR_DIR_${target})
    if(NOT declared STREQUAL dir)
      message(FATAL_ERROR "${target}: cmake/libraries.txt gives it the folder ${declared}, its description lies in ${dir}")
    endif()
    get_property(deps GLOBAL PROPERTY VANTOR_DEPS_${target})
  else()
    set(deps platform_res)
    set_property(GLOBAL PROPERTY VANTOR_DIR_${target} ${dir})
    set_property(GLOBAL PROPERTY VANTOR_DEPS_${target} ${deps})
  endif()
  target_link_libraries(${target} PUBLIC ${deps})
  target_include_directories(${target} PUBLIC ${CMAKE_BINARY_DIR}/generated)
  vantor_view(${target} ${target} ${deps})
endfunction()

add_subdirectory(${VANTOR_ROOT}/toolkit/common/res ${CMAKE_BINARY_DIR}/toolkit/common/res)
add_subdirectory(${VANTOR_ROOT}/studio/res ${CMAKE_BINARY_DIR}/studio/res)
