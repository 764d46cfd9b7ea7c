# Fonts/: the game's fonts, copied from the distribution's font packages.
#   Fonts/Quicksand-Bold.ttf   rounded display face  (fonts-quicksand)
#   Fonts/Lato-Regular.ttf     text face             (fonts-lato)
#   Fonts/Lato-Bold.ttf        text face, bold       (fonts-lato)
# The colour emoji font (fonts-noto-color-emoji) is a build input only: the tools
# render EmojisNew/ and Art/ from it, and emoji inside texts draw from EmojisNew/.

# quibbly_find_font(VAR FILE PACKAGE DIR...)
function(quibbly_find_font var file package)
  find_file(${var} ${file} PATHS ${ARGN} NO_DEFAULT_PATH DOC "${file} (Debian package ${package})")
  if(NOT ${var})
    list(JOIN ARGN ", " where)
    message(FATAL_ERROR "Font ${file} was not found (looked in ${where}): install the Debian "
      "package ${package} (apt-get install ${package}), or pass -D${var}=/path/to/${file}")
  endif()
endfunction()

quibbly_find_font(QUIBBLY_FONT_QUICKSAND_BOLD Quicksand-Bold.ttf fonts-quicksand
  /usr/share/fonts/truetype/quicksand /usr/share/fonts/quicksand)
quibbly_find_font(QUIBBLY_FONT_LATO_REGULAR Lato-Regular.ttf fonts-lato
  /usr/share/fonts/truetype/lato /usr/share/fonts/lato)
quibbly_find_font(QUIBBLY_FONT_LATO_BOLD Lato-Bold.ttf fonts-lato
  /usr/share/fonts/truetype/lato /usr/share/fonts/lato)
if(NOT QUIBBLY_EMOJI_FONT)
  quibbly_find_font(QUIBBLY_EMOJI_FONT NotoColorEmoji.ttf fonts-noto-color-emoji
    /usr/share/fonts/truetype/noto /usr/share/fonts/noto)
endif()

set(font_outputs)
foreach(font IN ITEMS ${QUIBBLY_FONT_QUICKSAND_BOLD} ${QUIBBLY_FONT_LATO_REGULAR}
                      ${QUIBBLY_FONT_LATO_BOLD})
  get_filename_component(base ${font} NAME)
  set(out ${QUIBBLY_RESOURCE_DIR}/Fonts/${base})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E copy ${font} ${out}
    DEPENDS ${font}
    COMMENT "Font ${base}"
    VERBATIM)
  list(APPEND font_outputs ${out})
endforeach()
add_custom_target(font_files DEPENDS ${font_outputs})
add_dependencies(resources font_files)
