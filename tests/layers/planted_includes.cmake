# Copies the layers' folders of the tree, checks that the copy passes, then plants one
# include at a time in it and checks that each is refused with its file, include and rule.
cmake_minimum_required(VERSION 3.25)
set(check "${SOURCE_DIR}/cmake/check_layers.cmake")

file(REMOVE_RECURSE "${WORK_DIR}")
foreach(folder platform app driver config sound model scene raster intro)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.h"
       "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(source ${sources})
    get_filename_component(where "${WORK_DIR}/${source}" DIRECTORY)
    file(COPY "${SOURCE_DIR}/${source}" DESTINATION "${where}")
  endforeach()
endforeach()

function(run_check result output)
  execute_process(COMMAND ${CMAKE_COMMAND} "-DSOURCE_DIR=${WORK_DIR}" -P "${check}"
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
  # CMake indents the message and wraps its first paragraph: join it into one line.
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${out}${err}")
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

run_check(code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the tree as it is was refused: ${text}")
endif()

# File, the line planted in it, and what the refusal must say of the rule.
set(cases
  "platform/pc/vga.h" "#include \"platform/host/stats.h\""
      "the PC includes nothing above it"
  "platform/pc/machine.h" "#include \"platform/services.h\""
      "the PC includes nothing above it"
  "platform/pc/sound_blaster.cpp" "#include <SDL.h>"
      "includes only the C++ standard library"
  "raster/line.cpp" "#include \"platform/pc/machine.h\""
      "the program sees the machine only through the services"
  "intro/fade.cpp" "#include \"platform/host/sdl/sdl_window.h\""
      "the program sees the machine only through the services"
  "platform/graph/graph.cpp" "#include \"platform/pc/vga.h\""
      "the graphics library reaches the machine through the services"
  "platform/services.cpp" "#include \"platform/host/stats.h\""
      "platform/ (services.h and its parts) may include only"
  "platform/timing.cpp" "#include \"sound/music.h\""
      "platform/timing may include only"
  "scene/projection.cpp" "#include \"intro/title_sequence.h\""
      "scene/ may include only"
  "sound/dsp.cpp" "#include \"driver/program_exit.h\""
      "sound/ may include only"
  "config/read_setup.cpp" "#include \"driver/program_state.h\""
      "config/ may include only"
  "model/reader_errors.cpp" "#include \"driver/key_poll.h\""
      "model/ may include only"
  "model/asc_reader.cpp" "#include \"tests/support/test_machine.h\""
      "(outside the layers)"
  "platform/host/stats.cpp" "#include \"driver/program.h\""
      "platform/host/ may include only")

list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 3)
  math(EXPR j "${i} + 1")
  math(EXPR k "${i} + 2")
  list(GET cases ${i} file)
  list(GET cases ${j} planted)
  list(GET cases ${k} rule)
  file(READ "${WORK_DIR}/${file}" original)
  file(WRITE "${WORK_DIR}/${file}" "${planted}\n${original}")
  run_check(code text)
  file(WRITE "${WORK_DIR}/${file}" "${original}")
  string(REGEX REPLACE "^#include " "" included "${planted}")
  if(code EQUAL 0)
    message(SEND_ERROR "${file}: ${planted} was not refused")
  elseif(NOT text MATCHES "${file} includes ")
    message(SEND_ERROR "${file}: ${planted}: the refusal does not name the file: ${text}")
  else()
    string(FIND "${text}" "${file} includes ${included}" at_include)
    string(FIND "${text}" "${rule}" at_rule)
    if(at_include LESS 0 OR at_rule LESS 0)
      message(SEND_ERROR "${file}: ${planted}: expected the include and \"${rule}\" in: ${text}")
    endif()
  endif()
endforeach()

# What the check refused stays refused once fixed: the copy passes again.
run_check(code text)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the restored tree was refused: ${text}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
