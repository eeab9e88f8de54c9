# What `cmake --install` puts under the prefix, and the two Debian packages made from it with
# CPack (scripts/package). Two components: `game` (the kestrovan package) and `server`
# (kestrovan-server). The map and the word list are inside the binaries; what installs beside them
# is what the desktop and the system read: the menu entry, icons, metainfo, manual pages, the
# unit and the config. The build tree keeps the same layout beside its bin/ (share/icons), so the
# game finds its window icon the same way in both.
include(GNUInstallDirs)

set(KESTROVAN_INSTALL_GAMEDIR "games" CACHE STRING "Where the game installs (under the prefix, or absolute)")
set(KESTROVAN_SYSTEMD_UNITDIR "lib/systemd/system" CACHE STRING "Where the server's unit installs")
set(KESTROVAN_STATE_DIR "/var/lib/kestrovan" CACHE STRING "The server's state folder (systemd's StateDirectory)")
set(KESTROVAN_PACKAGE_MAINTAINER "Kestrovan developers <developers@kestrovan.invalid>"
    CACHE STRING "The Maintainer of the Debian packages")
set(KESTROVAN_HOMEPAGE "https://kestrovan.invalid/" CACHE STRING "The project's home page (metainfo, packages)")

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
set(staged ${CMAKE_BINARY_DIR}/packaging)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc)

# --- The icon, painted by the game's own code in the theme's sizes --------------------------------
set(KESTROVAN_ICON_SIZES 48 64 128 256)
add_executable(kestrovan-icon app/kestrovan-icon/main.cpp)
target_link_libraries(kestrovan-icon PRIVATE kestrovan_game PkgConfig::STB)
set(icon_theme ${CMAKE_BINARY_DIR}/share/icons/hicolor)
set(icon_files)
foreach(size IN LISTS KESTROVAN_ICON_SIZES)
  list(APPEND icon_files ${icon_theme}/${size}x${size}/apps/kestrovan.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND kestrovan-icon ${icon_theme} ${KESTROVAN_ICON_SIZES}
  DEPENDS kestrovan-icon
  COMMENT "Painting the game's icon" VERBATIM)
add_custom_target(kestrovan_icons ALL DEPENDS ${icon_files})

# --- Manual pages: each program's --help, and for the game the README's files and keys ------------
find_program(KESTROVAN_HELP2MAN help2man)
find_program(KESTROVAN_GZIP gzip)
set(man_pages)
if(KESTROVAN_HELP2MAN AND KESTROVAN_GZIP)
  set(game_sections ${staged}/kestrovan.h2m)
  add_custom_command(OUTPUT ${game_sections}
    COMMAND ${CMAKE_COMMAND} -DREADME=${CMAKE_SOURCE_DIR}/README.md -DOUT=${game_sections}
            -P ${packaging}/man/ReadmeSections.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${packaging}/man/ReadmeSections.cmake
    COMMENT "Taking the manual's files and keys from the README" VERBATIM)
  # help2man runs the built program; the sanitizers' leak check has nothing to say about --help.
  set(run_env ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0)
  add_custom_command(OUTPUT ${staged}/kestrovan.6.gz
    COMMAND ${run_env} ${KESTROVAN_HELP2MAN} --no-info --section 6 --name "a truck-driving game"
            --include ${game_sections} --output ${staged}/kestrovan.6 $<TARGET_FILE:kestrovan>
    COMMAND ${KESTROVAN_GZIP} -9nf ${staged}/kestrovan.6
    DEPENDS kestrovan ${game_sections}
    COMMENT "Writing kestrovan(6)" VERBATIM)
  add_custom_command(OUTPUT ${staged}/kestrovan-server.h2m
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:kestrovan-server> -DIN=${packaging}/man/kestrovan-server.h2m
            -DOUT=${staged}/kestrovan-server.h2m -P ${packaging}/man/SubcommandHelp.cmake
    DEPENDS kestrovan-server ${packaging}/man/kestrovan-server.h2m ${packaging}/man/SubcommandHelp.cmake
    COMMENT "Taking the server's subcommands from their --help" VERBATIM)
  add_custom_command(OUTPUT ${staged}/kestrovan-server.8.gz
    COMMAND ${run_env} ${KESTROVAN_HELP2MAN} --no-info --section 8 --name "the Kestrovan room and content server"
            --include ${staged}/kestrovan-server.h2m --output ${staged}/kestrovan-server.8 $<TARGET_FILE:kestrovan-server>
    COMMAND ${KESTROVAN_GZIP} -9nf ${staged}/kestrovan-server.8
    DEPENDS kestrovan-server ${staged}/kestrovan-server.h2m
    COMMENT "Writing kestrovan-server(8)" VERBATIM)
  add_custom_target(kestrovan_man_pages ALL DEPENDS ${staged}/kestrovan.6.gz ${staged}/kestrovan-server.8.gz)
  set(man_pages ON)
else()
  message(STATUS "help2man or gzip is missing: no manual pages are installed")
endif()

# A Debian changelog of this version (a package without one is incomplete).
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(pkg IN ITEMS kestrovan kestrovan-server)
  file(CONFIGURE OUTPUT ${staged}/${pkg}/changelog CONTENT
"${pkg} (${KESTROVAN_VERSION}) unstable; urgency=medium

  * Release ${KESTROVAN_VERSION}: see the README for what the game does.

 -- ${KESTROVAN_PACKAGE_MAINTAINER}  ${changelog_date}
")
endforeach()
string(TIMESTAMP KESTROVAN_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${packaging}/org.kestrovan.Kestrovan.metainfo.xml.in ${staged}/org.kestrovan.Kestrovan.metainfo.xml @ONLY)

# --- The game ----------------------------------------------------------------------------------------
install(TARGETS kestrovan RUNTIME DESTINATION ${KESTROVAN_INSTALL_GAMEDIR} COMPONENT game)
install(FILES ${packaging}/org.kestrovan.Kestrovan.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT game)
install(FILES ${staged}/org.kestrovan.Kestrovan.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT game)
install(DIRECTORY ${icon_theme}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor COMPONENT game)
install(FILES ${packaging}/icons/kestrovan.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT game)
install(FILES ${packaging}/copyright DESTINATION ${docdir}/kestrovan COMPONENT game)

# --- The server --------------------------------------------------------------------------------------
install(TARGETS kestrovan-server RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT server)
# The unit in the tree names the packaged places; an install to another prefix gets its own.
install(CODE "set(KV_UNIT_TEMPLATE \"${CMAKE_SOURCE_DIR}/server/systemd/kestrovan-server.service\")
  set(KV_SBINDIR \"${CMAKE_INSTALL_SBINDIR}\")
  set(KV_SYSCONFDIR \"${CMAKE_INSTALL_SYSCONFDIR}\")
  set(KV_UNITDIR \"${KESTROVAN_SYSTEMD_UNITDIR}\")
  set(KV_STATE_DIR \"${KESTROVAN_STATE_DIR}\")" COMPONENT server)
install(DIRECTORY DESTINATION ${KESTROVAN_SYSTEMD_UNITDIR} COMPONENT server)
install(SCRIPT ${packaging}/InstallUnit.cmake COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/server/systemd/server.json DESTINATION ${CMAKE_INSTALL_SYSCONFDIR}/kestrovan
        COMPONENT server)
install(FILES ${packaging}/copyright DESTINATION ${docdir}/kestrovan-server COMPONENT server)
# The HTTP settings with every limit at its default: the server writes its own at the first start.
install(FILES ${CMAKE_SOURCE_DIR}/server/systemd/server-http.json DESTINATION ${docdir}/kestrovan-server/examples
        COMPONENT server)

if(man_pages)
  install(FILES ${staged}/kestrovan.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT game)
  install(FILES ${staged}/kestrovan-server.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8 COMPONENT server)
endif()
if(KESTROVAN_GZIP)
  foreach(pkg IN ITEMS kestrovan kestrovan-server)
    add_custom_command(OUTPUT ${staged}/${pkg}/changelog.gz
      COMMAND ${KESTROVAN_GZIP} -9nkf ${staged}/${pkg}/changelog
      DEPENDS ${staged}/${pkg}/changelog VERBATIM)
  endforeach()
  add_custom_target(kestrovan_changelogs ALL DEPENDS ${staged}/kestrovan/changelog.gz ${staged}/kestrovan-server/changelog.gz)
  install(FILES ${staged}/kestrovan/changelog.gz DESTINATION ${docdir}/kestrovan COMPONENT game)
  install(FILES ${staged}/kestrovan-server/changelog.gz DESTINATION ${docdir}/kestrovan-server
          COMPONENT server)
endif()

# --- The Debian packages (cpack -G DEB in a release tree; scripts/package) ---------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrovan)
set(CPACK_PACKAGE_VERSION ${KESTROVAN_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrovan developers")
set(CPACK_PACKAGE_CONTACT ${KESTROVAN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_HOMEPAGE_URL ${KESTROVAN_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game server)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KESTROVAN_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME kestrovan)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The faces the text is set in come from the system; epoxy opens OpenGL at run time.
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra, libgl1")
set(CPACK_DEBIAN_GAME_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_COMPONENT_GAME_DESCRIPTION "truck-driving game
Pick and customise a truck and a driver, then drive a road network offline
among AI traffic or online in a room with other players: lamps, horns,
liveries, jobs with a GPS route, and a driver who gets out and walks.")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME kestrovan-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "adduser")
set(CPACK_COMPONENT_SERVER_DESCRIPTION "room and content server for the Kestrovan game
The daemon the game's players meet on: rooms over UDP, and over HTTP the
accounts and driver names, remote configuration, push messages, analytics
and the downloaded content. It runs as its own system user under systemd,
its config in /etc/kestrovan and its accounts in /var/lib/kestrovan.")
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${packaging}/debian/server/conffiles ${packaging}/debian/server/postinst
    ${packaging}/debian/server/prerm ${packaging}/debian/server/postrm)

include(CPack)
