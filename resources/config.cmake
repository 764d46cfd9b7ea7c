# config/config.json: the game's settings (product, version, support address, store
# page, service identifiers and keys). The version comes from the build.
set(config_src ${CMAKE_CURRENT_SOURCE_DIR}/config/config.json)
set(config_out ${QUIBBLY_RESOURCE_DIR}/config/config.json)
configure_file(${config_src} ${config_out} @ONLY)
add_custom_target(game_config DEPENDS ${config_out})
add_dependencies(resources game_config)
