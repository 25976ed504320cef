# The Debian package (scripts/package runs CPack's DEB generator): borstenharfe_<version>_amd64.deb
# with everything cmake --install puts under /usr, its dependencies found by dpkg-shlibdeps, and
# the copyright file and changelog Debian asks for in /usr/share/doc/borstenharfe/.
include(GNUInstallDirs)

set(doc_dir ${PROJECT_BINARY_DIR}/package-doc)

# The copyright file carries the Lato licence's full text, in the file format's indented form.
file(READ ${PROJECT_SOURCE_DIR}/resources/fonts/OFL.txt ofl)
string(REGEX REPLACE "\r" "" ofl "${ofl}")
string(STRIP "${ofl}" ofl)
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" ofl "${ofl}")
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" ofl "${ofl}")  # runs of blank lines
string(REPLACE "\n" "\n " BORSTENHARFE_OFL_TEXT " ${ofl}")
# A library linked in statically (cmake/Juce.cmake) is named with its licence.
set(BORSTENHARFE_LINKED_LIBRARIES "")
if(BORSTENHARFE_FLAC_LINKED_STATICALLY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/app/debian/copyright-libflac)
    file(READ ${PROJECT_SOURCE_DIR}/app/debian/copyright-libflac flac_copyright)
    string(STRIP "${flac_copyright}" flac_copyright)
    set(BORSTENHARFE_LINKED_LIBRARIES "\n ${flac_copyright}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/app/debian/copyright.in ${doc_dir}/copyright @ONLY)

configure_file(${PROJECT_SOURCE_DIR}/app/debian/changelog.in ${doc_dir}/changelog @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${doc_dir}/changelog.gz
    COMMAND ${GZIP} -9nf --keep ${doc_dir}/changelog
    DEPENDS ${doc_dir}/changelog
    VERBATIM)
add_custom_target(borstenharfe_package_doc ALL DEPENDS ${doc_dir}/changelog.gz)
# Named after the package, not the project (GNUInstallDirs' DOCDIR would say Borstenharfe).
install(FILES ${doc_dir}/copyright ${doc_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/borstenharfe)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME borstenharfe)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmora Soft")
set(CPACK_PACKAGE_CONTACT "Velmora Soft <${BORSTENHARFE_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "polyphonic instrument on which every key makes a pig call")
set(CPACK_PACKAGE_DESCRIPTION [=[
Borstenharfe makes a pig call on every key - a grunt, an oink or a squeal - at
the key's pitch, synthetic or from two real pig recordings, through a stall
reverb and a soft-clipping output stage. Eleven automatable parameters shape
the calls; seven cartoon pigs in the window wake up and call along.

The package holds the standalone program (JACK or ALSA), the LV2 and VST3
plug-ins with twelve factory sounds as their presets, and the offline
renderer borstenharfe-render.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BORSTENHARFE_WEBSITE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# JUCE opens these itself at run time, so dpkg-shlibdeps cannot see them: X11 for every window,
# the rest where present (cursors, screens, JACK for the standalone).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
