# Level layout on a song's beat grid (src/levelgen) and the tool that writes
# level scenes and their winning replays from plans (tools/levelbuild).

find_package(CLI11 REQUIRED)
add_executable(hopbeat-levelbuild ${CMAKE_SOURCE_DIR}/tools/levelbuild/hopbeat-levelbuild.cpp)
target_link_libraries(hopbeat-levelbuild PRIVATE ${HB_GAME_LIBS} CLI11::CLI11)

function(hb_levelgen_link_tests)
  if(TARGET test_levelgen)
    add_dependencies(test_levelgen hopbeat-levelbuild)
  endif()
endfunction()
cmake_language(DEFER CALL hb_levelgen_link_tests)
