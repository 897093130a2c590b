# The source folders as layers: one library per folder, linking only
# the layers it may use, and an include check that fails the build when a file
# includes a folder its layer does not declare (directly or through the layers
# it uses).
#
#   hb_layer(<name> [DIR <folder under src/>] [DEPS <layer>...] [LIBS <target>...] [NO_LIBRARY])
#
# DIR defaults to the name. DEPS is the one list both the link and the check
# read. A folder inside another layer's folder (platform/sdl) is its own
# layer. NO_LIBRARY declares a folder for the check only (the executables,
# a backend that is not built). Sources are globbed, so a new file needs no
# edit here; a new folder needs one hb_layer line.
#
# After the last hb_layer, hb_finish_layers() fills the libraries and sets
# HB_LAYER_LIBS. The layers are object libraries: components register
# themselves at static-init time, so a program takes every object of every
# layer it links (a static archive would drop the unreferenced ones), and it
# links each layer it runs directly.

set_property(GLOBAL PROPERTY hb_layer_names "")

function(hb_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_LIBRARY" "DIR" "DEPS;LIBS")
  if(NOT arg_DIR)
    set(arg_DIR ${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY hb_layer_names ${name})
  set_property(GLOBAL PROPERTY hb_layer_dir_${name} ${arg_DIR})
  set_property(GLOBAL PROPERTY hb_layer_deps_${name} ${arg_DEPS})
  set_property(GLOBAL PROPERTY hb_layer_lib_${name} ${arg_NO_LIBRARY})
  if(arg_NO_LIBRARY)
    return()
  endif()
  add_library(hb_${name} OBJECT)
  target_include_directories(hb_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(dep ${arg_DEPS})
    get_property(dep_nolib GLOBAL PROPERTY hb_layer_lib_${dep})
    if(NOT dep_nolib)
      target_link_libraries(hb_${name} PUBLIC hb_${dep})
    endif()
  endforeach()
  target_link_libraries(hb_${name} PUBLIC ${arg_LIBS})
  add_dependencies(hb_${name} hb_layer_check)
endfunction()

function(hb_finish_layers)
  get_property(names GLOBAL PROPERTY hb_layer_names)
  set(lines "# Generated from the hb_layer lines of CMakeLists.txt: name folder deps...\n")
  set(libs)
  foreach(name ${names})
    get_property(dir GLOBAL PROPERTY hb_layer_dir_${name})
    get_property(deps GLOBAL PROPERTY hb_layer_deps_${name})
    get_property(nolib GLOBAL PROPERTY hb_layer_lib_${name})
    string(JOIN " " line ${name} ${dir} ${deps})
    string(APPEND lines "${line}\n")
    if(nolib)
      continue()
    endif()
    file(GLOB_RECURSE src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    # Folders inside this one that are layers of their own keep their files.
    foreach(other ${names})
      get_property(odir GLOBAL PROPERTY hb_layer_dir_${other})
      string(FIND "${odir}" "${dir}/" at)
      if(at EQUAL 0)
        list(FILTER src EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/src/${odir}/")
      endif()
    endforeach()
    if(NOT src)
      set(src ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    target_sources(hb_${name} PRIVATE ${src})
    list(APPEND libs hb_${name})
  endforeach()
  set(HB_LAYER_LIBS ${libs} PARENT_SCOPE)

  set(layers_file ${CMAKE_BINARY_DIR}/layers.txt)
  file(CONFIGURE OUTPUT ${layers_file} CONTENT "${lines}")
  file(GLOB_RECURSE all_src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*)
  set(stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND hopbeat-layercheck ${layers_file} ${CMAKE_SOURCE_DIR}/src ${stamp}
    DEPENDS hopbeat-layercheck ${layers_file} ${all_src}
    COMMENT "Checking includes against the declared layers"
    VERBATIM)
  add_custom_target(hb_layer_check DEPENDS ${stamp})
  set(HB_LAYERS_FILE ${layers_file} PARENT_SCOPE)
endfunction()

# The checker itself uses nothing of the game.
add_library(hb_layercheck STATIC ${CMAKE_SOURCE_DIR}/tools/layercheck/LayerCheck.cpp)
target_include_directories(hb_layercheck PUBLIC ${CMAKE_SOURCE_DIR}/tools)
add_executable(hopbeat-layercheck ${CMAKE_SOURCE_DIR}/tools/layercheck/hopbeat-layercheck.cpp)
target_link_libraries(hopbeat-layercheck PRIVATE hb_layercheck)
