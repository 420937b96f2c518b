# Installing and packaging. app/ installs the binary and the top file the bundled drives
# (the binary finds them at <bin>/../share/taedquen); this adds the manual page and the
# licence, and a Debian package through CPack:
#   cmake --build build && cpack --config build/CPackConfig.cmake
install(FILES ${PROJECT_SOURCE_DIR}/docs/taedquen.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        RENAME copyright)
# The README and the documents it links, where its links find them.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/FAITHFULNESS.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME taedquen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The taedquen developers")
set(CPACK_PACKAGE_CONTACT "The taedquen developers <taedquen@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "self-running 3D demo from the DOS era on an emulated PC")
# One string (several would be joined as a list, with ";" between them), in lines short
# enough for a package's long description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A faithful port of a DOS demo: title screens with palette fades, then a\n"
       "wireframe plane that you steer over a turning globe, with music streamed\n"
       "to an emulated Sound Blaster. Runs in a window or headless, and records\n"
       "itself as a video through ffmpeg.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The text screen's glyphs come from console-data's default8x16.psf.gz.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-data")
# --record runs ffmpeg; everything else works without it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
find_program(TAEDQUEN_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TAEDQUEN_DPKG_SHLIBDEPS)
  # The runtime libraries (SDL2, libpng16, zlib, libsamplerate, the C++ runtime) with the
  # versions this build needs, from the binary itself, added to those above.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "console-data, libc6, libstdc++6, libgcc-s1, libsdl2-2.0-0, libpng16-16, zlib1g, libsamplerate0")
endif()
include(CPack)
