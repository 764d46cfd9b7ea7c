# Files compiled on their own in unity builds: each has a file-local helper or
# constant with the same name as another file of its target, which a batch would
# put side by side. Paths from the top of the source tree.
set(QUIBBLY_UNITY_ALONE
  engine/src/SettingsCopies.cpp
  engine/src/ui/KeyboardFocus.cpp
  multiplayer/src/MultiplayerGameManager.cpp
  multiplayer/src/PlayerManager.cpp
  puzzle/src/EmojiNameBubble.cpp
  server/cluster/src/RedisRankIndex.cpp
  server/cluster/src/RedisRateLimiter.cpp
  scene/src/GameServicesBuilder.cpp
  scene/src/SocialBuilder.cpp
  scene/src/TutorialBuilder.cpp
  screens/src/LeaderboardScreen.cpp
  tests/app/level_scenarios_test.cpp
  tests/engine/audio_test.cpp
  tests/engine/physics_test.cpp
  tests/engine/sequence_test.cpp
  tests/engine/tween_test.cpp
  tests/online_game/cluster_test.cpp
  tests/online_game/social_game_test.cpp
  tests/scenarios/desktop_test.cpp
  tools/common/src/level_lint.cpp)

# quibbly_unity_exclusions(ROOT [FOLDER]): marks those files (under ROOT) in the
# folder whose targets compile them: FOLDER, or else the nearest folder above
# each file with a CMakeLists.txt.
function(quibbly_unity_exclusions root)
  foreach(file IN LISTS QUIBBLY_UNITY_ALONE)
    if(ARGC GREATER 1)
      set(owner ${ARGV1})
    else()
      get_filename_component(owner ${root}/${file} DIRECTORY)
      while(NOT EXISTS ${owner}/CMakeLists.txt AND NOT owner STREQUAL root)
        get_filename_component(owner ${owner} DIRECTORY)
      endwhile()
    endif()
    set_source_files_properties(${root}/${file} DIRECTORY ${owner} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()
