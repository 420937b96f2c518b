# The layers' include rule as a step of the build: cmake/check_layers.cmake reads the
# #include lines of the layers' folders, again whenever one of their files changes, and
# the libraries wait for it, so an include against the layers fails the build.
file(GLOB_RECURSE taedquen_layered_files CONFIGURE_DEPENDS
  "${PROJECT_SOURCE_DIR}/app/*.h" "${PROJECT_SOURCE_DIR}/app/*.cpp"
  "${PROJECT_SOURCE_DIR}/platform/*.h" "${PROJECT_SOURCE_DIR}/platform/*.cpp")
foreach(folder driver config sound model scene raster intro)
  file(GLOB_RECURSE folder_files CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/${folder}/*.h" "${PROJECT_SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND taedquen_layered_files ${folder_files})
endforeach()
set(taedquen_layers_stamp "${CMAKE_BINARY_DIR}/layers_checked.stamp")
add_custom_command(OUTPUT "${taedquen_layers_stamp}"
  COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${PROJECT_SOURCE_DIR}"
          "-DSTAMP=${taedquen_layers_stamp}" -P "${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake"
  DEPENDS "${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake" ${taedquen_layered_files}
  COMMENT "Checking the includes against the layers"
  VERBATIM)
add_custom_target(taedquen_layers DEPENDS "${taedquen_layers_stamp}")

# taedquen_layered(TARGET...): the targets build only once the includes are checked.
function(taedquen_layered)
  foreach(target ${ARGN})
    add_dependencies(${target} taedquen_layers)
  endforeach()
endfunction()
