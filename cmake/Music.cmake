# Level music, synthesised at build time: content/Music/<name>.json is a
# recipe, Music/<name>.ogg in the build's content tree the clip the level
# scenes play (Ogg Vorbis: the 16-bit WAVs of eight songs came to 113 MB, the
# OGGs to about a tenth).

file(GLOB hb_musicsynth_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/musicsynth/*.cpp)
list(REMOVE_ITEM hb_musicsynth_src ${CMAKE_SOURCE_DIR}/tools/musicsynth/hopbeat-musicsynth.cpp)
add_library(hb_musicsynth STATIC ${hb_musicsynth_src})
target_include_directories(hb_musicsynth PUBLIC ${CMAKE_SOURCE_DIR}/tools)
find_package(PkgConfig REQUIRED)
pkg_check_modules(VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
target_link_libraries(hb_musicsynth PUBLIC nlohmann_json::nlohmann_json PkgConfig::VORBISENC)

add_executable(hopbeat-musicsynth ${CMAKE_SOURCE_DIR}/tools/musicsynth/hopbeat-musicsynth.cpp)
target_link_libraries(hopbeat-musicsynth PRIVATE hb_musicsynth CLI11::CLI11)

# A recipe is rendered again when it or the synthesiser changes; the tool
# writes through a temporary file, so a refused recipe leaves no broken clip.
file(GLOB hb_music_recipes CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/Music/*.json)
set(hb_music_files)
foreach(recipe ${hb_music_recipes})
  get_filename_component(name ${recipe} NAME_WE)
  set(clip ${HB_CONTENT_DIR}/Music/${name}.ogg)
  add_custom_command(
    OUTPUT ${clip}
    COMMAND hopbeat-musicsynth ${recipe} ${clip}
    DEPENDS ${recipe} hopbeat-musicsynth
    COMMENT "Synthesising Music/${name}.ogg"
    VERBATIM)
  list(APPEND hb_music_files ${clip})
endforeach()
add_custom_target(content_music ALL DEPENDS ${hb_music_files})

# The music tests exercise the library directly and read the built clips;
# their program is made by the test loop further down the root list file.
function(hb_music_link_tests)
  if(TARGET test_music)
    target_link_libraries(test_music PRIVATE hb_musicsynth)
    add_dependencies(test_music content_music)
  endif()
  # These play or read the shipped clips too.
  foreach(t test_sdl test_game)
    if(TARGET ${t})
      add_dependencies(${t} content_music)
    endif()
  endforeach()
endfunction()
cmake_language(DEFER CALL hb_music_link_tests)
