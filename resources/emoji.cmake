# Emoji catalogue and pictures (tools/emojicat, tools/emojirender).
#   Emoji/catalogue.json  every emoji by name: code points, characters, group, subgroup,
#                         readable name (from the Unicode emoji test list)
#   EmojisNew/<name>.png  one 128x128 picture per catalogue emoji, from the colour emoji font
# Other parts may use QUIBBLY_EMOJI_CATALOGUE, QUIBBLY_EMOJI_FONT and the targets
# emoji_catalogue / emoji_pictures.

find_file(QUIBBLY_EMOJI_TEST_TXT emoji-test.txt
  PATHS /usr/share/unicode /usr/share/unicode-data PATH_SUFFIXES emoji NO_DEFAULT_PATH
  DOC "The Unicode emoji test list (Debian package unicode-data)")
if(NOT QUIBBLY_EMOJI_TEST_TXT)
  message(FATAL_ERROR "emoji-test.txt (the Unicode emoji test list) was not found under "
    "/usr/share/unicode/emoji: install the Debian package unicode-data "
    "(apt-get install unicode-data), or pass -DQUIBBLY_EMOJI_TEST_TXT=/path/to/emoji-test.txt")
endif()

find_file(QUIBBLY_EMOJI_FONT NotoColorEmoji.ttf
  PATHS /usr/share/fonts/truetype/noto /usr/share/fonts/noto /usr/share/fonts/truetype
  NO_DEFAULT_PATH DOC "The colour emoji font (Debian package fonts-noto-color-emoji)")
if(NOT QUIBBLY_EMOJI_FONT)
  message(FATAL_ERROR "NotoColorEmoji.ttf was not found under /usr/share/fonts/truetype/noto: "
    "install the Debian package fonts-noto-color-emoji "
    "(apt-get install fonts-noto-color-emoji), or pass -DQUIBBLY_EMOJI_FONT=/path/to/NotoColorEmoji.ttf")
endif()

set(QUIBBLY_EMOJI_CATALOGUE ${QUIBBLY_RESOURCE_DIR}/Emoji/catalogue.json)
set(QUIBBLY_EMOJI_PICTURES ${QUIBBLY_RESOURCE_DIR}/EmojisNew)
# Stamps live outside the resource folder (which is this directory's binary folder).
set(emoji_render_stamp ${QUIBBLY_CONTENT_STAMPS}/emojirender.stamp)

add_custom_command(
  OUTPUT ${QUIBBLY_EMOJI_CATALOGUE}
  COMMAND emojicat ${QUIBBLY_EMOJI_TEST_TXT} ${QUIBBLY_EMOJI_CATALOGUE}
  DEPENDS emojicat ${QUIBBLY_EMOJI_TEST_TXT}
  COMMENT "Emoji catalogue from ${QUIBBLY_EMOJI_TEST_TXT}"
  VERBATIM)
add_custom_target(emoji_catalogue DEPENDS ${QUIBBLY_EMOJI_CATALOGUE})

# The whole catalogue is rendered (about a second); the screens' list and the avatars
# are checked against the catalogue on the way. Pictures already made from the same
# characters and font are kept (see the stamp).
add_custom_command(
  OUTPUT ${emoji_render_stamp}
  COMMAND emojirender --catalogue ${QUIBBLY_EMOJI_CATALOGUE} --font ${QUIBBLY_EMOJI_FONT}
          --out ${QUIBBLY_EMOJI_PICTURES} --all
          --names ${CMAKE_CURRENT_SOURCE_DIR}/emoji/screens.txt
          --avatars ${CMAKE_CURRENT_SOURCE_DIR}/Avatars/avatars.json
          --stamp ${emoji_render_stamp}
  DEPENDS emojirender ${QUIBBLY_EMOJI_CATALOGUE} ${QUIBBLY_EMOJI_FONT}
          ${CMAKE_CURRENT_SOURCE_DIR}/emoji/screens.txt
          ${CMAKE_CURRENT_SOURCE_DIR}/Avatars/avatars.json
  COMMENT "Emoji pictures into ${QUIBBLY_EMOJI_PICTURES}"
  VERBATIM)
add_custom_target(emoji_pictures DEPENDS ${emoji_render_stamp})
add_dependencies(emoji_pictures emoji_catalogue)
add_dependencies(resources emoji_catalogue emoji_pictures)
