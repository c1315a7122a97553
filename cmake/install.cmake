# Installing Parlotek (cmake --install, GNU install directories, DESTDIR) and
# its Debian package (cpack -G DEB). Included from the top-level CMakeLists.txt
# after the programs are defined.
#
# Made at build time from sources in the repository: the manual Parlotek.pdf,
# the application icon, the man pages (compressed) and the package changelog.
include(GNUInstallDirs)

set(PK_APP_ID de.parlotek.Parlotek)
set(PK_GEN ${CMAKE_BINARY_DIR}/generated)

# ---- the manual: HTML and the screenshots, laid out by WeasyPrint ----
find_program(PK_WEASYPRINT weasyprint)
file(GLOB PK_MANUAL_SOURCES CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/doc/manual/*.html ${CMAKE_SOURCE_DIR}/doc/manual/*.css
     ${CMAKE_SOURCE_DIR}/doc/manual/images/*.png)
if(PK_WEASYPRINT)
  configure_file(${CMAKE_SOURCE_DIR}/doc/manual/Parlotek.html ${PK_GEN}/manual/Parlotek.html @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/Parlotek.pdf
    COMMAND ${PK_WEASYPRINT} --quiet --base-url ${CMAKE_SOURCE_DIR}/doc/manual/
            ${PK_GEN}/manual/Parlotek.html ${CMAKE_BINARY_DIR}/Parlotek.pdf
    DEPENDS ${PK_MANUAL_SOURCES} ${PK_GEN}/manual/Parlotek.html
    COMMENT "Laying out the manual Parlotek.pdf")
else()
  message(WARNING "weasyprint not found: Parlotek.pdf is the one-page help, not the manual")
  add_custom_command(
    OUTPUT ${CMAKE_BINARY_DIR}/Parlotek.pdf
    COMMAND ${CMAKE_COMMAND} -E copy ${PK_GEN}/help-page.pdf ${CMAKE_BINARY_DIR}/Parlotek.pdf
    DEPENDS ${PK_GEN}/help-page.pdf)
endif()

# ---- the application icon, drawn like the window icon ----
add_custom_command(
  OUTPUT ${PK_GEN}/icons/hicolor/scalable/apps/${PK_APP_ID}.svg
  COMMAND draw_images --icons ${PK_GEN}/icons ${PK_APP_ID}
  DEPENDS draw_images
  COMMENT "Drawing the application icon")

# ---- man pages (English and German), the package changelog ----
set(PK_COMPRESSED)
foreach(page parlotek parlotek-run parlotek-sim)
  foreach(lang en de)
    if(lang STREQUAL en)
      set(src ${CMAKE_SOURCE_DIR}/doc/man/${page}.1)
    else()
      set(src ${CMAKE_SOURCE_DIR}/doc/man/${lang}/${page}.1)
    endif()
    configure_file(${src} ${PK_GEN}/man/${lang}/${page}.1 @ONLY)
    list(APPEND PK_COMPRESSED ${PK_GEN}/man/${lang}/${page}.1)
  endforeach()
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/data/debian/changelog ${PK_GEN}/doc/changelog @ONLY)
list(APPEND PK_COMPRESSED ${PK_GEN}/doc/changelog)
set(PK_COMPRESSED_OUTPUTS)
foreach(f ${PK_COMPRESSED})
  # -n: no name and time stamp inside, so the same source gives the same file
  add_custom_command(OUTPUT ${f}.gz COMMAND sh -c "gzip -9nc '${f}' > '${f}.gz'" DEPENDS ${f} VERBATIM)
  list(APPEND PK_COMPRESSED_OUTPUTS ${f}.gz)
endforeach()

configure_file(${CMAKE_SOURCE_DIR}/data/desktop/${PK_APP_ID}.metainfo.xml.in
               ${PK_GEN}/${PK_APP_ID}.metainfo.xml @ONLY)

add_custom_target(install_files ALL DEPENDS
  ${CMAKE_BINARY_DIR}/Parlotek.pdf ${PK_GEN}/icons/hicolor/scalable/apps/${PK_APP_ID}.svg
  ${PK_COMPRESSED_OUTPUTS})

# ---- what goes where ----
install(TARGETS parlotek parlotek-run parlotek-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(PK_SHARE ${CMAKE_INSTALL_DATADIR}/parlotek)
install(FILES ${CMAKE_BINARY_DIR}/Parlotek.pdf DESTINATION ${PK_SHARE})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/Cmd ${CMAKE_SOURCE_DIR}/data/Run ${CMAKE_SOURCE_DIR}/data/Devices
        DESTINATION ${PK_SHARE})
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${PK_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PK_GEN}/${PK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/${PK_APP_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${PK_GEN}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
foreach(page parlotek parlotek-run parlotek-sim)
  install(FILES ${PK_GEN}/man/en/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PK_GEN}/man/de/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/de/man1)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/data/debian/copyright ${PK_GEN}/doc/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/parlotek)

# ---- the Debian package: cpack -G DEB in the build directory ----
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME parlotek)
set(CPACK_PACKAGE_VENDOR "Parlotek")
set(CPACK_PACKAGE_CONTACT "Parlotek <info@parlotek.de>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command sequences for measuring instruments on serial ports")
set(CPACK_PACKAGE_DESCRIPTION
    "Parlotek is a desktop tool (German user interface, GTK+ 2) for technicians
who drive measuring instruments and other devices over RS-232 serial ports or
USB-serial converters. Per device a command list of command templates is
kept; from them a program is assembled, checked and run, and every exchange
is recorded in a protocol (a list or a measurement table), saved as a file,
copied to the clipboard and saved automatically during a run.
.
The package also contains parlotek-run, which runs programs without a
display for test stands, and parlotek-sim, a simulated instrument on a
pseudo-terminal.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_INSTALL_DIRECTORY parlotek)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://parlotek.de/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xterm, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "beep")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
