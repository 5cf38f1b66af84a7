# Fails when a source includes a header of a layer above its own. The layers
# from the bottom: platform, common, install, timer, xeq, sweep. A unit test
# beside the code follows the rule of its folder and may also use the test
# harness. Fails as well when a source above platform reads the system's
# reason for a failure itself (errno, strerror, perror): platform's
# last_error and error_text give it. Within the sweep, each folder is a
# room over the core (the files of sweep/ itself): the core includes no
# room, a room no other room but those sweep_uses lets it, and commands
# may include them all. Run as:
# cmake -DSOURCE_DIR=<tree> -P check_layers.cmake
cmake_policy(SET CMP0057 NEW)
set(layers platform common install timer xeq sweep)
# room:room it may include, for rooms that share what one of them holds
# (or room/file:room for the one file of a room that lists the others).
set(sweep_uses slurm:cluster gridengine:cluster cluster/schedulers.cc:slurm cluster/schedulers.cc:gridengine page:analysis)
set(faults "")
foreach(layer ${layers})
  list(FIND layers ${layer} rank)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cc)
  foreach(source ${sources})
    file(STRINGS ${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" folder "${line}")
      list(FIND layers ${folder} used)
      if(folder STREQUAL "tests" AND source MATCHES "_test\\.cc$" AND line MATCHES "\"tests/harness/")
        continue()
      endif()
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      if(used EQUAL -1 OR used GREATER rank)
        string(APPEND faults "${name}: ${line}\n")
      elseif(folder STREQUAL "sweep" AND line MATCHES "^#include \"sweep/([a-z_]+)/")
        set(room_used ${CMAKE_MATCH_1})
        set(room "")
        if(name MATCHES "^sweep/([a-z_]+)/")
          set(room ${CMAKE_MATCH_1})
        endif()
        string(REGEX REPLACE "^sweep/" "" file_in_room "${name}")
        if(NOT room STREQUAL "commands" AND NOT room STREQUAL room_used AND NOT "${room}:${room_used}" IN_LIST sweep_uses
           AND NOT "${file_in_room}:${room_used}" IN_LIST sweep_uses)
          string(APPEND faults "${name}: ${line}\n")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()
set(reasons "")
foreach(layer ${layers})
  if(layer STREQUAL "platform")
    continue()
  endif()
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cc)
  foreach(source ${sources})
    file(STRINGS ${source} uses REGEX "errno|strerror|perror")
    foreach(line ${uses})
      file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
      string(APPEND reasons "${name}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(faults)
  set(faults "Includes of a layer above:\n${faults}")
endif()
if(reasons)
  string(APPEND faults "System reasons read above platform:\n${reasons}")
endif()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
