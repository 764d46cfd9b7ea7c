# `cmake --install BUILD [--prefix DIR]`: the game, the server, the packed resources,
# a desktop entry with its icon, and the licences.
#   bin/quibbly, bin/quibbly-server
#   share/quibbly/resources/...            found by the game from bin/../share/quibbly/resources
#   share/quibbly/server.json              the server's shipped settings (pass --config)
#   share/applications/quibbly.desktop
#   share/icons/hicolor/128x128/apps/quibbly.png
#   share/doc/quibbly/LICENSE, THIRD-PARTY.md, third-party/<package>.copyright
include(GNUInstallDirs)

# Fixed, not CMAKE_INSTALL_DATADIR: the game looks for exactly this folder beside bin.
set(QUIBBLY_INSTALL_RESOURCE_DIR share/quibbly/resources)

if(TARGET quibbly)
  install(TARGETS quibbly RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/app/quibbly.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
endif()
if(TARGET quibbly-server)
  install(TARGETS quibbly-server RUNTIME DESTINATION bin)
  install(FILES ${PROJECT_SOURCE_DIR}/server/config/server.json
          DESTINATION ${CMAKE_INSTALL_DATADIR}/quibbly)
endif()

if(TARGET resources)
  install(DIRECTORY ${QUIBBLY_RESOURCE_DIR}/ DESTINATION ${QUIBBLY_INSTALL_RESOURCE_DIR})
  # The icon is the build's own puzzle-piece emoji picture (128x128).
  install(FILES ${QUIBBLY_RESOURCE_DIR}/EmojisNew/puzzle_piece.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps RENAME quibbly.png)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The full licence texts of the bundled fonts and data, as the build machine's
# packages carry them (OPTIONAL: a build given its fonts by -D may lack them).
foreach(package fonts-noto-color-emoji fonts-quicksand fonts-lato unicode-data)
  install(FILES /usr/share/doc/${package}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}/third-party
          RENAME ${package}.copyright OPTIONAL)
endforeach()
install(FILES /usr/share/common-licenses/Apache-2.0 DESTINATION ${CMAKE_INSTALL_DOCDIR}/third-party
        OPTIONAL)
