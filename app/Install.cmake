# cmake --install: the standalone program and the renderer with their manual pages, both plug-in
# bundles, a desktop entry, the badge as icon and the factory sounds as state files and as VST3
# presets.
include(GNUInstallDirs)

# Ready for "Load a saved state..." and borstenharfe-render --state; named after the sounds already.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/werksklaenge/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/borstenharfe/werksklaenge
    FILES_MATCHING PATTERN "*.state")

if(TARGET Borstenharfe_Standalone)
    install(TARGETS Borstenharfe_Standalone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/borstenharfe.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/velmorabadge.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME borstenharfe.svg)
endif()

if(TARGET borstenharfe-render)
    install(TARGETS borstenharfe-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${BORSTENHARFE_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The bundles are folders; hosts look for them by these names under lib/. Their libraries are
# loaded, never run, so they are installed read-only like any shared library.
if(TARGET Borstenharfe_LV2)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Borstenharfe_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/lv2 FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

if(TARGET Borstenharfe_VST3)
    install(DIRECTORY "$<GENEX_EVAL:$<TARGET_PROPERTY:Borstenharfe_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>"
        DESTINATION lib/vst3 FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    # Where VST3 hosts on Linux look for a maker's shared factory presets (under /usr and
    # /usr/local); the user's own folder is ~/.vst3/presets/ with the same two folders below it.
    install(DIRECTORY ${BORSTENHARFE_VST3_PRESETS_DIR}/
        DESTINATION "${CMAKE_INSTALL_DATADIR}/vst3/presets/Velmora Soft/Borstenharfe"
        FILES_MATCHING PATTERN "*.vstpreset")
endif()

# When the install asks for stripping (cmake --install --strip, and CPack for the package), every
# binary is stripped the way Debian strips them: the plug-ins' libraries come in as files of their
# bundles, which install(TARGETS)' own stripping never sees, and it leaves the compiler's notes in.
set(installed_binaries "")
if(TARGET Borstenharfe_Standalone)
    list(APPEND installed_binaries "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:Borstenharfe_Standalone>")
endif()
if(TARGET borstenharfe-render)
    list(APPEND installed_binaries "${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:borstenharfe-render>")
endif()
if(TARGET Borstenharfe_LV2)
    list(APPEND installed_binaries "lib/lv2/Borstenharfe.lv2/$<TARGET_FILE_NAME:Borstenharfe_LV2>")
endif()
if(TARGET Borstenharfe_VST3)
    list(APPEND installed_binaries
         "lib/vst3/Borstenharfe.vst3/Contents/${JUCE_TARGET_ARCHITECTURE}-linux/$<TARGET_FILE_NAME:Borstenharfe_VST3>")
endif()
foreach(binary ${installed_binaries})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note --strip-unneeded
                                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${binary}\"
                            COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endforeach()
