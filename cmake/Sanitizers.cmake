# Builds everything with sanitizers, in a build folder of its own:
#   -DBORSTENHARFE_SANITIZE=address,undefined   memory errors and undefined behaviour
#   -DBORSTENHARFE_SANITIZE=thread              data races
# scripts/test-sanitizers configures and runs both.
set(BORSTENHARFE_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread; empty for none")

if(BORSTENHARFE_SANITIZE)
    if(BORSTENHARFE_SANITIZE MATCHES "thread" AND BORSTENHARFE_SANITIZE MATCHES "address")
        message(FATAL_ERROR "ThreadSanitizer and AddressSanitizer cannot be combined")
    endif()

    # Findings stop the program through the run-time options (halt_on_error), which unlike
    # -fno-sanitize-recover still honours the suppressions for JUCE's own faults.
    add_compile_options(-fsanitize=${BORSTENHARFE_SANITIZE} -fno-omit-frame-pointer -g)
    add_link_options(-fsanitize=${BORSTENHARFE_SANITIZE})
endif()
