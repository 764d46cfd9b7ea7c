# Art/: stage pictures, screen backgrounds and interface pictures drawn by tools/art
# (the list is in Art.md). Rebuilt whole when the tool or a font changes.
#   Stages/stage0..13.png   Backgrounds/game0..13.png, menu, stagemenu, multiplayer,
#   multiplayergame.png     UI/*.png
# `make art_contactsheet` (or the target of that name) draws a review sheet of the
# build's pictures into the build folder.
if(NOT QUIBBLY_EMOJI_FONT)
  find_file(QUIBBLY_EMOJI_FONT NotoColorEmoji.ttf
    PATHS /usr/share/fonts/truetype/noto /usr/share/fonts/noto NO_DEFAULT_PATH
    DOC "The colour emoji font (Debian package fonts-noto-color-emoji)")
endif()
find_file(QUIBBLY_ART_LABEL_FONT Lato-Black.ttf
  PATHS /usr/share/fonts/truetype/lato /usr/share/fonts/lato NO_DEFAULT_PATH
  DOC "Heavy face for numbers drawn into pictures (Debian package fonts-lato)")
if(NOT QUIBBLY_EMOJI_FONT OR NOT QUIBBLY_ART_LABEL_FONT)
  message(FATAL_ERROR "The art needs NotoColorEmoji.ttf and Lato-Black.ttf: install the Debian "
    "packages fonts-noto-color-emoji and fonts-lato, or pass -DQUIBBLY_EMOJI_FONT=... and "
    "-DQUIBBLY_ART_LABEL_FONT=...")
endif()

set(art_dir ${QUIBBLY_RESOURCE_DIR}/Art)
set(art_stamp ${QUIBBLY_CONTENT_STAMPS}/art.stamp)
add_custom_command(
  OUTPUT ${art_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${art_dir}
  COMMAND quibbly-art ${art_dir} --emoji-font ${QUIBBLY_EMOJI_FONT}
          --label-font ${QUIBBLY_ART_LABEL_FONT}
  COMMAND ${CMAKE_COMMAND} -E touch ${art_stamp}
  DEPENDS quibbly-art ${QUIBBLY_EMOJI_FONT} ${QUIBBLY_ART_LABEL_FONT}
  COMMENT "Stage pictures, backgrounds and interface pictures into ${art_dir}"
  VERBATIM)
add_custom_target(art_pictures DEPENDS ${art_stamp})
add_dependencies(resources art_pictures)

find_file(QUIBBLY_SHEET_FONT Lato-Bold.ttf
  PATHS /usr/share/fonts/truetype/lato /usr/share/fonts/lato NO_DEFAULT_PATH
  DOC "Face of the contact sheet's labels (Debian package fonts-lato)")
add_custom_target(art_contactsheet
  COMMAND quibbly-contactsheet --resources ${QUIBBLY_RESOURCE_DIR}
          --out ${CMAKE_BINARY_DIR}/contactsheet.png
          --emoji-font ${QUIBBLY_EMOJI_FONT} --label-font ${QUIBBLY_SHEET_FONT}
  DEPENDS quibbly-contactsheet
  COMMENT "Contact sheet of the build's pictures: ${CMAKE_BINARY_DIR}/contactsheet.png"
  VERBATIM)
add_dependencies(art_contactsheet resources)
