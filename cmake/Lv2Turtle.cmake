# Mends the Turtle that JUCE 7.0.5 writes into the LV2 bundle, after its own post-build helper has
# written it, and adds the factory sounds as the bundle's presets:
#  - ui.ttl lists ui:noUserResize as extension data and opts:interface as an optional feature;
#    the former is a feature and the latter extension data, and both are listed correctly already.
#  - dsp.ttl gives the plug-in doap:maintainer and doap:release without saying it is a doap:Project.
#  - dsp.ttl puts a choice's scale points at i / (n - 1), the normalised value, while the LV2 value
#    of a choice is its index: "Ruf" (0..3) showed "Grunzen" at 0.333. Every scale point is put at
#    its index, which is right for choices and switches, the only stepped parameters here.
#  - manifest.ttl lists JUCE's one program as a preset with an empty label that sets nothing; the
#    factory sounds take its place (werksklaenge.ttl, written by borstenharfe-lv2-presets).
# Included from the top level it registers itself; run with -P it edits the bundle in BUNDLE, with
# the plug-in's URI in URI and the preset writer in PRESETS.
if(CMAKE_SCRIPT_MODE_FILE)
    cmake_policy(VERSION 3.22)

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

        # Each parameter's scale points run from "lv2:scalePoint [" to the end of its statement.
        # Turtle is full of semicolons, so the text is cut by position, never made a CMake list.
        set(mended "")
        while(TRUE)
            string(FIND "${text}" "lv2:scalePoint [" start)
            if(start EQUAL -1)
                break()
            endif()
            string(SUBSTRING "${text}" 0 ${start} before)
            string(SUBSTRING "${text}" ${start} -1 text)
            string(FIND "${text}" " .\n" end)
            string(SUBSTRING "${text}" 0 ${end} points)
            string(SUBSTRING "${text}" ${end} -1 text)
            string(APPEND mended "${before}")
            set(index 0)
            while(TRUE)
                string(FIND "${points}" "rdf:value " value)
                if(value EQUAL -1)
                    break()
                endif()
                math(EXPR value "${value} + 10")
                string(SUBSTRING "${points}" 0 ${value} head)
                string(SUBSTRING "${points}" ${value} -1 points)
                string(FIND "${points}" " ;" valueEnd)
                string(SUBSTRING "${points}" ${valueEnd} -1 points)
                string(APPEND mended "${head}${index}")
                math(EXPR index "${index} + 1")
            endwhile()
            string(APPEND mended "${points}")
        endwhile()
        file(WRITE "${dsp}" "${mended}${text}")
    endif()

    set(manifest "${BUNDLE}/manifest.ttl")
    if(EXISTS "${manifest}" AND PRESETS)
        execute_process(COMMAND "${PRESETS}" "${URI}" manifest OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
        execute_process(COMMAND "${PRESETS}" "${URI}" data OUTPUT_VARIABLE data COMMAND_ERROR_IS_FATAL ANY)
        file(WRITE "${BUNDLE}/werksklaenge.ttl" "${data}")

        file(READ "${manifest}" text)
        string(REGEX REPLACE "<[^>\n]*:preset[0-9]+>\n\ta pset:Preset ;\n[^\n]*\n[^\n]*\n\tstate:state [^\n]*:Program> [^\n]*\n\n?"
                             "" text "${text}")
        string(FIND "${text}" "werksklaenge.ttl" listed)
        if(listed EQUAL -1)
            string(APPEND text "\n${entries}")
        endif()
        file(WRITE "${manifest}" "${text}")
    endif()
    return()
endif()

if(TARGET Borstenharfe_LV2)
    add_dependencies(Borstenharfe_LV2 borstenharfe-lv2-presets)
    # Relinking the plug-in is what runs the steps below, so a changed preset writer relinks it.
    set_property(TARGET Borstenharfe_LV2 APPEND PROPERTY LINK_DEPENDS $<TARGET_FILE:borstenharfe-lv2-presets>)
    add_custom_command(TARGET Borstenharfe_LV2 POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DBUNDLE=$<TARGET_FILE_DIR:Borstenharfe_LV2>
                -DURI=$<TARGET_PROPERTY:Borstenharfe,JUCE_LV2URI>
                -DPRESETS=$<TARGET_FILE:borstenharfe-lv2-presets>
                -P ${CMAKE_CURRENT_LIST_FILE}
        VERBATIM)
endif()
