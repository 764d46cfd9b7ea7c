# Level files Levels/Level<N>.json, compiled by tools/levelc from the authored sources
# content/levels/stageNN.txt (NN = 01..14; stage NN holds levels (NN-1)*100+1 ..
# NN*100). Stage files that do not exist yet are left out with a warning.

set(level_sources_dir ${PROJECT_SOURCE_DIR}/content/levels)
set(QUIBBLY_LEVELS_DIR ${QUIBBLY_RESOURCE_DIR}/Levels)
file(GLOB level_candidates CONFIGURE_DEPENDS ${level_sources_dir}/stage*.txt)
list(SORT level_candidates)

set(level_stage_files)
set(level_stage_args)
set(level_outputs)
set(level_stage_names)
foreach(src IN LISTS level_candidates)
  get_filename_component(base ${src} NAME)
  if(NOT base MATCHES "^stage([0-9][0-9])\\.txt$")
    message(WARNING "content/levels/${base}: not a stage file name (stageNN.txt); ignored")
    continue()
  endif()
  string(REGEX REPLACE "^0" "" stage "${CMAKE_MATCH_1}")
  if(stage LESS 1 OR stage GREATER 14)
    message(WARNING "content/levels/${base}: stages are 01 to 14; ignored")
    continue()
  endif()
  list(APPEND level_stage_files ${src})
  list(APPEND level_stage_args content/levels/${base})  # messages name content/levels/stageNN.txt
  list(APPEND level_stage_names ${base})
  math(EXPR first "(${stage} - 1) * 100 + 1")
  math(EXPR last "${stage} * 100")
  foreach(n RANGE ${first} ${last})
    list(APPEND level_outputs ${QUIBBLY_LEVELS_DIR}/Level${n}.json)
  endforeach()
endforeach()
list(LENGTH level_stage_files level_stage_count)
if(level_stage_count LESS 14)
  message(STATUS "Levels: ${level_stage_count} of 14 stage files (${level_stage_names}); "
                 "the missing stages are not built yet")
endif()

# The shared word list and the synonym families that answers name as @WORD / @family.
set(level_words ${level_sources_dir}/words.txt)
set(level_families ${level_sources_dir}/families.txt)

set(levels_stamp ${QUIBBLY_CONTENT_STAMPS}/levels.stamp)
add_custom_command(
  OUTPUT ${level_outputs} ${levels_stamp}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUIBBLY_LEVELS_DIR} ${QUIBBLY_CONTENT_STAMPS}
  COMMAND levelc --catalogue ${QUIBBLY_EMOJI_CATALOGUE} --out ${QUIBBLY_LEVELS_DIR}
          --words content/levels/words.txt --families content/levels/families.txt
          --expect-stages 14 --prune ${level_stage_args}
  COMMAND ${CMAKE_COMMAND} -E touch ${levels_stamp}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  DEPENDS levelc ${QUIBBLY_EMOJI_CATALOGUE} ${level_stage_files} ${level_words} ${level_families}
  COMMENT "Level files from ${level_stage_count} stage sources"
  VERBATIM)
add_custom_target(level_files DEPENDS ${levels_stamp})
add_dependencies(level_files emoji_catalogue)
add_dependencies(resources level_files)
