# Mends two slips in the Turtle that JUCE 7.0.5 writes into the LV2 bundle, after its own
# post-build helper has written it:
#  - ui.ttl lists ui:noUserResize as extension data and opts:interface as an optional feature;
#    the former is a feature and the latter extension data, and both are listed correctly already.
#  - dsp.ttl gives the plug-in doap:maintainer and doap:release without saying it is a doap:Project.
# Included from the top level it registers itself; run with -P it edits the bundle in BUNDLE.
if(CMAKE_SCRIPT_MODE_FILE)
    set(ui "${BUNDLE}/ui.ttl")
    if(EXISTS "${ui}")
        file(READ "${ui}" text)
        string(REPLACE "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                       "\t\topts:interface ,\n\t\tui:resize ;" text "${text}")
        string(REPLACE "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;" text "${text}")
        file(WRITE "${ui}" "${text}")
    endif()

    set(dsp "${BUNDLE}/dsp.ttl")
    if(EXISTS "${dsp}")
        file(READ "${dsp}" text)
        string(REGEX REPLACE "\n\ta lv2:([A-Za-z]+Plugin) ;\n" "\n\ta lv2:\\1 , doap:Project ;\n" text "${text}")
        file(WRITE "${dsp}" "${text}")
    endif()
    return()
endif()

if(TARGET Borstenharfe_LV2)
    add_custom_command(TARGET Borstenharfe_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:Borstenharfe_LV2> -P ${CMAKE_CURRENT_LIST_FILE}
        VERBATIM)
endif()
