# libFuzzer targets of every reader of outside data: tests/fuzz/<name>_fuzz.cpp,
# each with its seed corpus in tests/fuzz/corpus/<name>/. Part of the clang
# sanitized build, built only on demand (tools/fuzz); included by the root
# list once every library is defined.
function(vantor_fuzz_target name lib)
  add_executable(${name}_fuzz EXCLUDE_FROM_ALL ${VANTOR_ROOT}/tests/fuzz/${name}_fuzz.cpp)
  vantor_link(${name}_fuzz ${lib})
  target_include_directories(${name}_fuzz PRIVATE ${VANTOR_ROOT}/tests)
  target_link_options(${name}_fuzz PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name}_fuzz PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/fuzz)
endfunction()

vantor_fuzz_target(place world)
vantor_fuzz_target(compound world)
vantor_fuzz_target(settings core)
vantor_fuzz_target(registry platform_win)
vantor_fuzz_target(GImage v3dcpp)
vantor_fuzz_target(BinaryInput v3dcpp)
vantor_fuzz_target(bitstream transport)
vantor_fuzz_target(datagram transport)
vantor_fuzz_target(datagram_keyed transport)
vantor_fuzz_target(replication network)
vantor_fuzz_target(sound platform_sound)
vantor_fuzz_target(physics network)
vantor_fuzz_target(chat network)
vantor_fuzz_target(archive platform_mfc)
vantor_fuzz_target(resources platform_res)
vantor_fuzz_target(script script)
