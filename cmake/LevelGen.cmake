# Level layout on a song's beat grid (src/levelgen) and the tool that writes
# level scenes and their winning replays from plans (tools/levelbuild).
file(GLOB hb_levelgen_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/levelgen/*.cpp)
add_library(hb_levelgen STATIC ${hb_levelgen_src})
target_include_directories(hb_levelgen PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(hb_levelgen PUBLIC nlohmann_json::nlohmann_json)

find_package(CLI11 REQUIRED)
add_executable(hopbeat-levelbuild ${CMAKE_SOURCE_DIR}/tools/levelbuild/hopbeat-levelbuild.cpp)
target_link_libraries(hopbeat-levelbuild PRIVATE hb_levelgen CLI11::CLI11)

function(hb_levelgen_link_tests)
  if(TARGET test_levelgen)
    target_link_libraries(test_levelgen PRIVATE hb_levelgen)
    add_dependencies(test_levelgen hopbeat-levelbuild)
  endif()
endfunction()
cmake_language(DEFER CALL hb_levelgen_link_tests)
