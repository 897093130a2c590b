# The level builder (tools/levelbuild): writes level scenes and their winning
# replays from plans, through the levelgen layer (src/levelgen, declared with
# the other layers).
find_package(CLI11 REQUIRED)
add_executable(hopbeat-levelbuild ${CMAKE_SOURCE_DIR}/tools/levelbuild/hopbeat-levelbuild.cpp)
# levelgen sits above the level tools (it checks and plays what it makes), so
# the builder links the game's layers.
target_link_libraries(hopbeat-levelbuild PRIVATE ${HB_GAME_LIBS} CLI11::CLI11)
