# Sounds/<name>.wav: every sound effect and music track, synthesised by tools/synth
# (names and purposes in Sounds.md). The folder is rebuilt whole when the synthesiser
# changes, so no clip of an older build lingers.
set(sounds_dir ${QUIBBLY_RESOURCE_DIR}/Sounds)
set(sounds_stamp ${QUIBBLY_CONTENT_STAMPS}/sounds.stamp)
add_custom_command(
  OUTPUT ${sounds_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${sounds_dir}
  COMMAND quibbly-synth ${sounds_dir}
  COMMAND ${CMAKE_COMMAND} -E touch ${sounds_stamp}
  DEPENDS quibbly-synth
  COMMENT "Sounds and music into ${sounds_dir}"
  VERBATIM)
add_custom_target(sounds DEPENDS ${sounds_stamp})
add_dependencies(resources sounds)
