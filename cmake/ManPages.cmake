# The manual pages, gzipped as Debian keeps them: borstenharfe-render(1) made by help2man from the
# renderer's own --help at build time, so the two cannot drift, and Borstenharfe(1), which takes no
# options, from app/Borstenharfe.1. Both name the installed files under CMAKE_INSTALL_PREFIX.
include(GNUInstallDirs)
find_program(HELP2MAN help2man)
find_program(GZIP gzip REQUIRED)

set(BORSTENHARFE_MAN_DIR ${PROJECT_BINARY_DIR}/man)
set(BORSTENHARFE_MAN_PREFIX ${CMAKE_INSTALL_PREFIX})
set(BORSTENHARFE_MAN_DATADIR ${CMAKE_INSTALL_FULL_DATADIR})
set(BORSTENHARFE_MAN_PAGES ${BORSTENHARFE_MAN_DIR}/Borstenharfe.1.gz)

configure_file(${PROJECT_SOURCE_DIR}/app/Borstenharfe.1 ${BORSTENHARFE_MAN_DIR}/Borstenharfe.1 @ONLY)
add_custom_command(OUTPUT ${BORSTENHARFE_MAN_DIR}/Borstenharfe.1.gz
    COMMAND ${GZIP} -9nf --keep ${BORSTENHARFE_MAN_DIR}/Borstenharfe.1
    DEPENDS ${BORSTENHARFE_MAN_DIR}/Borstenharfe.1
    VERBATIM)

if(TARGET borstenharfe-render)
    if(HELP2MAN)
        configure_file(${PROJECT_SOURCE_DIR}/tools/render/borstenharfe-render.h2m
                       ${BORSTENHARFE_MAN_DIR}/borstenharfe-render.h2m @ONLY)
        add_custom_command(OUTPUT ${BORSTENHARFE_MAN_DIR}/borstenharfe-render.1.gz
            COMMAND ${HELP2MAN} --no-info --no-discard-stderr --version-string=${PROJECT_VERSION}
                    "--name=renders Borstenharfe's pig calls to a WAV file"
                    --include=${BORSTENHARFE_MAN_DIR}/borstenharfe-render.h2m
                    --output=${BORSTENHARFE_MAN_DIR}/borstenharfe-render.1 $<TARGET_FILE:borstenharfe-render>
            COMMAND ${GZIP} -9nf --keep ${BORSTENHARFE_MAN_DIR}/borstenharfe-render.1
            DEPENDS borstenharfe-render ${BORSTENHARFE_MAN_DIR}/borstenharfe-render.h2m
            COMMENT "Writing borstenharfe-render(1) from its --help"
            VERBATIM)
        list(APPEND BORSTENHARFE_MAN_PAGES ${BORSTENHARFE_MAN_DIR}/borstenharfe-render.1.gz)
    else()
        message(STATUS "help2man not found: borstenharfe-render(1) is neither built nor installed (scripts/setup test installs help2man)")
    endif()
endif()

add_custom_target(borstenharfe_man_pages ALL DEPENDS ${BORSTENHARFE_MAN_PAGES})
