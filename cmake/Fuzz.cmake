# libFuzzer targets for the state loader and the MIDI path. Need clang and a build folder of their
# own, e.g.
#   CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DBORSTENHARFE_FUZZ=ON
# scripts/fuzz-state and scripts/fuzz-midi do exactly that and run one for a bounded time. The
# normal build leaves the option off and needs no clang.
option(BORSTENHARFE_FUZZ "Build the fuzzers (clang only)" OFF)

if(BORSTENHARFE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BORSTENHARFE_FUZZ needs clang (CXX=clang++ CC=clang)")
    endif()

    # Coverage feedback and memory checks in the instrument's code and the JUCE modules built with it.
    set(fuzz_instrumentation -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
    target_compile_options(Borstenharfe PRIVATE ${fuzz_instrumentation})
    target_compile_options(borstenharfe_dsp PRIVATE ${fuzz_instrumentation})

    function(borstenharfe_add_fuzzer name)
        add_executable(${name} ${ARGN})
        target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        target_link_libraries(${name} PRIVATE borstenharfe_shared)
        target_compile_options(${name} PRIVATE ${fuzz_instrumentation})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    endfunction()

    borstenharfe_add_fuzzer(borstenharfe_state_fuzzer ${PROJECT_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp)
    # The allocation counter is the stress tests' own.
    borstenharfe_add_fuzzer(borstenharfe_midi_fuzzer ${PROJECT_SOURCE_DIR}/tests/fuzz/MidiFuzzer.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp)
endif()
