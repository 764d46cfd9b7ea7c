# BotNames/BotNames.json: display names of the bot players ({"customBotName": [...]}).
set(botnames_src ${CMAKE_CURRENT_SOURCE_DIR}/BotNames/BotNames.json)
set(botnames_out ${QUIBBLY_RESOURCE_DIR}/BotNames/BotNames.json)
add_custom_command(
  OUTPUT ${botnames_out}
  COMMAND ${CMAKE_COMMAND} -E copy ${botnames_src} ${botnames_out}
  DEPENDS ${botnames_src}
  COMMENT "Bot names"
  VERBATIM)
add_custom_target(bot_names DEPENDS ${botnames_out})
add_dependencies(resources bot_names)
