# A libFuzzer target for the state loader. Needs clang and a build folder of its own, e.g.
#   CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DBORSTENHARFE_FUZZ=ON
# scripts/fuzz-state does exactly that and runs it for a bounded time.
option(BORSTENHARFE_FUZZ "Build the state-loading fuzzer (clang only)" OFF)

if(BORSTENHARFE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BORSTENHARFE_FUZZ needs clang (CXX=clang++ CC=clang)")
    endif()

    # Coverage feedback and memory checks in the instrument's code and the JUCE modules built with it.
    set(fuzz_instrumentation -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -g)
    target_compile_options(Borstenharfe PRIVATE ${fuzz_instrumentation})
    target_compile_options(borstenharfe_dsp PRIVATE ${fuzz_instrumentation})

    add_executable(borstenharfe_state_fuzzer ${PROJECT_SOURCE_DIR}/tests/fuzz/StateFuzzer.cpp)
    target_include_directories(borstenharfe_state_fuzzer PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(borstenharfe_state_fuzzer PRIVATE borstenharfe_shared)
    target_compile_options(borstenharfe_state_fuzzer PRIVATE ${fuzz_instrumentation})
    target_link_options(borstenharfe_state_fuzzer PRIVATE -fsanitize=fuzzer,address,undefined)
endif()
