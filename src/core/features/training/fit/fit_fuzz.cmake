# The FIT decoder's libFuzzer target needs clang, while the project may build with another compiler,
# so it lives in its own small project (tools/fuzz). When clang is present, `fit_decode_fuzzer` builds
# it on request; it is not part of the default build or of the test run. Run it with
# tools/fuzz/run-fit-fuzz [seconds].
find_program(KESTRUN_CLANGXX clang++)
if(KESTRUN_CLANGXX AND NOT TARGET fit_decode_fuzzer)
  set(_fuzz_build ${CMAKE_BINARY_DIR}/fuzz)
  add_custom_target(fit_decode_fuzzer
    COMMAND ${CMAKE_COMMAND} -S ${CMAKE_SOURCE_DIR}/tools/fuzz -B ${_fuzz_build} -G Ninja
            -DCMAKE_CXX_COMPILER=${KESTRUN_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
    COMMAND ${CMAKE_COMMAND} --build ${_fuzz_build}
    COMMENT "Building the FIT decoder fuzzer with clang"
    VERBATIM)
endif()
