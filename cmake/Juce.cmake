# The JUCE the instrument builds with, and the codecs it decodes with. Debian 12 ships JUCE 7.0.5
# and Debian 13 JUCE 8.0.6; both are built and tested. Where the code has to tell them apart it
# asks voices/JuceVersionBasics.h (and engine/JuceVersion.h for fonts and parameters), nowhere else.
#
# JUCE's package matches only its exact version when one is asked for, so the range is checked here.
find_package(JUCE CONFIG REQUIRED)
if(JUCE_VERSION VERSION_LESS 7.0.5 OR NOT JUCE_VERSION VERSION_LESS 9)
    message(FATAL_ERROR "JUCE ${JUCE_VERSION} found; the instrument builds with JUCE 7.0.5 up to 8.x")
elseif(NOT JUCE_VERSION VERSION_EQUAL 7.0.5 AND NOT JUCE_VERSION VERSION_EQUAL 8.0.6)
    message(WARNING "JUCE ${JUCE_VERSION}: only 7.0.5 (Debian 12) and 8.0.6 (Debian 13) are tested")
endif()

# Debian's JUCE decodes with the system codecs but does not link them itself (PkgConfig::CODECS).
find_package(PkgConfig REQUIRED)
pkg_check_modules(CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)

# libFLAC is linked from its static library where there is one, hidden inside each program and
# plug-in: Debian 12 names the shared one libflac12 and Debian 13 libflac14, and a package that
# depends on either installs on one release only. It decodes nothing but the built-in recording.
option(BORSTENHARFE_STATIC_FLAC "Link libFLAC statically where libFLAC.a is installed" ON)
set(BORSTENHARFE_FLAC_LINKED_STATICALLY OFF)
if(BORSTENHARFE_STATIC_FLAC)
    find_library(FLAC_STATIC_LIBRARY libFLAC.a HINTS ${CODECS_LIBRARY_DIRS})
    get_target_property(codec_libraries PkgConfig::CODECS INTERFACE_LINK_LIBRARIES)
    if(FLAC_STATIC_LIBRARY AND codec_libraries MATCHES "/libFLAC\\.so")
        list(TRANSFORM codec_libraries REPLACE ".*/libFLAC\\.so$" "${FLAC_STATIC_LIBRARY}")
        set_target_properties(PkgConfig::CODECS PROPERTIES INTERFACE_LINK_LIBRARIES "${codec_libraries};m")
        # Its functions stay inside: a host's own libFLAC neither replaces nor sees them.
        set_property(TARGET PkgConfig::CODECS APPEND PROPERTY INTERFACE_LINK_OPTIONS "LINKER:--exclude-libs,libFLAC.a")
        set(BORSTENHARFE_FLAC_LINKED_STATICALLY ON)
    endif()
endif()
