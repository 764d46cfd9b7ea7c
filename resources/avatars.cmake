# Avatars/avatars.json: the ordered avatar pictures ({"avatars": [catalogue names]}).
# Their pictures are EmojisNew/<name>; emojirender checks the names (emoji.cmake).
set(avatars_src ${CMAKE_CURRENT_SOURCE_DIR}/Avatars/avatars.json)
set(avatars_out ${QUIBBLY_RESOURCE_DIR}/Avatars/avatars.json)
add_custom_command(
  OUTPUT ${avatars_out}
  COMMAND ${CMAKE_COMMAND} -E copy ${avatars_src} ${avatars_out}
  DEPENDS ${avatars_src}
  COMMENT "Avatar list"
  VERBATIM)
add_custom_target(avatar_list DEPENDS ${avatars_out})
if(TARGET emoji_pictures)
  add_dependencies(avatar_list emoji_pictures)
endif()
add_dependencies(resources avatar_list)
