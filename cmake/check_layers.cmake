# The layers' include rule, run as a step of the build (cmake/Layers.cmake) and by its test:
#   cmake -DSOURCE_DIR=<tree> [-DSTAMP=<file>] -P check_layers.cmake
# Reads the #include lines of every header and source in the layers' folders and fails,
# naming the file, the include and the rule, when one reaches against the direction of the
# layers. The libraries are linked the same way (CMakeLists.txt); a link alone does not
# catch an include of a header that needs no code.
cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers.cmake: give -DSOURCE_DIR=<the source tree>")
endif()

# Which layer a file belongs to, by its path from the top of the tree: the first pattern
# that matches. An include that no pattern matches (tests/, tools/) is outside the layers,
# and no layer may include it; the folders outside (tests, benchmarks, tools) are not read:
# they may include anything.
set(layer_patterns
  "^platform/pc/"                        pc
  "^platform/graph/"                     graph
  "^platform/host/"                      host
  "^platform/timing\\.(h|cpp)$"          timing
  "^platform/[^/]+$"                     services
  "^app/"                                launcher
  "^driver/(program_exit|video_modes)\\.(h|cpp)$"  exit
  "^driver/"                             driver
  "^config/"                             config
  "^sound/"                              sound
  "^model/"                              model
  "^scene/"                              scene
  "^raster/"                             raster
  "^intro/"                              intro)

# Each layer's name and where it is, as the messages give them.
set(about_pc "the emulated PC, platform/pc/")
set(about_services "the services, platform/ (services.h and its parts)")
set(about_timing "the program's waits, platform/timing")
set(about_graph "the graphics library, platform/graph/")
set(about_host "a frontend, platform/host/")
set(about_launcher "a launcher, app/ (the command line's and the page's, app/page/)")
set(about_exit "the driver's exit and its mode sets, driver/program_exit and video_modes")
foreach(folder driver config sound model scene raster intro)
  set(about_${folder} "the program's ${folder}/")
endforeach()
set(about_elsewhere "outside the layers")

# Why, where a rule has a reason beyond the order of the layers.
set(why_pc "the PC includes nothing above it (not the services, not a frontend, not the program). ")
set(why_graph "the graphics library reaches the machine through the services, as the program does. ")
foreach(folder driver config sound model scene raster intro exit)
  set(why_${folder} "the program sees the machine only through the services. ")
endforeach()

# What each layer may include. The PC includes nothing above it; the services sit on the PC;
# the graphics library reaches the machine through the services, as the program does; the
# program's folders reach down (driver on top) and never into the PC or a frontend.
# Two calls up are the program's own design, each with its reason:
#   timing -> config: the scaled wait is a platform service that builds on the setup file
#                     (its delay divisor).
#   config, model, intro -> exit: the setup and model readers, and the prompt to edit the
#                     setup, end through the driver's fatalExit and askContinue, the model
#                     reader's messages after the driver's text mode set.
# The launchers sit on top and may reach every layer but the program's own folders below the
# driver; the page's hears the graphics library's texts (graph_observer.h) for its screen
# reader.
set(may_pc pc)
set(may_services services pc)
set(may_timing timing services config)
set(may_graph graph services)
set(may_host host pc)
set(may_launcher launcher driver host pc services graph)
set(may_raster raster services)
set(may_model model services exit)
set(may_config config services exit)
set(may_scene scene model raster services)
set(may_sound sound config timing services)
set(may_intro intro config timing graph services exit)
set(may_driver driver exit config sound model scene raster intro timing services)
set(may_exit ${may_driver})

# Outside the project's own headers, these layers include only the C++ standard library
# (names without a dot or a slash): no SDL, no browser, no POSIX. The PC maps drives onto
# host files and may name the host's file offset type.
set(standard_only pc services timing graph raster model config scene sound intro driver exit)
set(system_allowed_pc "sys/types.h")

function(layer_of path out)
  set(layer elsewhere)
  list(LENGTH layer_patterns count)
  math(EXPR last "${count} - 1")
  foreach(i RANGE 0 ${last} 2)
    list(GET layer_patterns ${i} pattern)
    if(path MATCHES "${pattern}")
      math(EXPR j "${i} + 1")
      list(GET layer_patterns ${j} layer)
      break()
    endif()
  endforeach()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

function(rule_text layer out)
  set(names)
  foreach(allowed ${may_${layer}})
    string(REGEX REPLACE "^.*, " "" where "${about_${allowed}}")
    list(APPEND names "${where}")
  endforeach()
  list(JOIN names ", " joined)
  string(REGEX REPLACE "^.*, " "" where "${about_${layer}}")
  set(${out} "${why_${layer}}${where} may include only ${joined}" PARENT_SCOPE)
endfunction()

set(files)
foreach(folder platform app driver config sound model scene raster intro)
  file(GLOB_RECURSE folder_files RELATIVE "${SOURCE_DIR}" LIST_DIRECTORIES false
       "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  list(APPEND files ${folder_files})
endforeach()
list(SORT files)
set(refusals)
foreach(file ${files})
  layer_of("${file}" layer)
  if(layer STREQUAL "elsewhere")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line ${lines})
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      layer_of("${included}" target)
      if(NOT target IN_LIST may_${layer})
        rule_text(${layer} rule)
        list(APPEND refusals
             "${file} includes \"${included}\" (${about_${target}}): ${rule}")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
      set(included "${CMAKE_MATCH_1}")
      if(layer IN_LIST standard_only AND included MATCHES "[./]"
         AND NOT included IN_LIST system_allowed_${layer})
        list(APPEND refusals
             "${file} includes <${included}>: ${about_${layer}} includes only the C++ standard library beside the project's own headers")
      endif()
    endif()
  endforeach()
endforeach()

if(refusals)
  list(LENGTH refusals count)
  list(JOIN refusals "\n  " listed)
  message(FATAL_ERROR
          "An include against the layers (DESIGN.md, \"Rules of the layers\"; the table is "
          "cmake/check_layers.cmake):\n  ${listed}\n")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
