# Fails when a source file includes across the layers. Run as
#   cmake -DROOT=<source tree> -P cmake/check_layers.cmake
# Each layer may include only the layers listed for it (and itself). Files
# outside these folders (tests, benches) are not checked. The content tools
# build before any game code, so they may include nothing of it.
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_layers: set ROOT to the source tree")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)

# Layer: the folders it may include from, itself first.
set(LAYERS engine engine/sdl engine/headless engine/harness engine/runner
  shell battle enemies economy menus autopilot game autopilot/balance tools)
set(ALLOW_engine engine)
set(ALLOW_engine/sdl engine/sdl engine)
set(ALLOW_engine/headless engine/headless engine/sdl engine)
set(ALLOW_engine/harness engine/harness engine/headless engine/sdl engine)
set(ALLOW_engine/runner engine/runner engine/harness engine/headless engine/sdl engine)
set(ALLOW_shell shell engine)
set(BATTLE_LAYER battle enemies economy shell engine)
set(ALLOW_battle ${BATTLE_LAYER})
set(ALLOW_enemies ${BATTLE_LAYER})
set(ALLOW_economy ${BATTLE_LAYER})
set(ALLOW_menus menus shell engine)
set(ALLOW_autopilot autopilot menus ${BATTLE_LAYER})
set(ALLOW_game game autopilot menus ${BATTLE_LAYER} engine/runner engine/harness engine/headless
  engine/sdl)
# The balance sheet plays the whole game, so it stands above game/.
set(ALLOW_autopilot/balance autopilot/balance ${ALLOW_game})
set(ALLOW_tools tools)

# The layer a path (relative to ROOT) belongs to, or "" for none.
function(layer_of rel out)
  set(found "")
  if(rel MATCHES "^engine/(sdl|headless|harness|runner)/")
    set(found "engine/${CMAKE_MATCH_1}")
  elseif(rel MATCHES "^engine/[^/]+$")
    set(found engine)
  elseif(rel MATCHES "^engine/")
    # A new engine folder nobody has placed yet: its own layer, which nothing may include.
    string(REGEX REPLACE "^(engine/[^/]+)/.*" "\\1" found "${rel}")
  elseif(rel MATCHES "^autopilot/balance/")
    set(found autopilot/balance)
  elseif(rel MATCHES "^(shell|battle|enemies|economy|menus|autopilot|game|tools)/")
    set(found ${CMAKE_MATCH_1})
  elseif(rel MATCHES "^[^/]+/")
    # Another folder of the project (tests, bench): no layer may use it.
    string(REGEX REPLACE "^([^/]+)/.*" "\\1" found "${rel}")
  endif()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(sources)
foreach(dir engine shell battle enemies economy menus autopilot game tools)
  file(GLOB_RECURSE part LIST_DIRECTORIES false RELATIVE "${ROOT}"
    "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.hpp" "${ROOT}/${dir}/*.cpp" "${ROOT}/${dir}/*.cc")
  list(APPEND sources ${part})
endforeach()
list(SORT sources)

set(faults 0)
foreach(rel ${sources})
  layer_of("${rel}" from)
  if(NOT from IN_LIST LAYERS)
    continue()
  endif()
  get_filename_component(dir "${rel}" DIRECTORY)
  # One list item a line. file(STRINGS) would break a line at a non-ASCII
  # character, and CMake's lists join lines at a trailing backslash or an open
  # bracket: line numbers would drift and an include could be swallowed. So
  # those characters (never in an include we check) are neutralised first.
  file(READ "${ROOT}/${rel}" text)
  string(REPLACE "\\" "/" text "${text}")
  string(REPLACE "[" "(" text "${text}")
  string(REPLACE "]" ")" text "${text}")
  string(REPLACE ";" "," text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(lineNo 0)
  foreach(line IN LISTS lines)
    math(EXPR lineNo "${lineNo} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    # As the compiler looks: beside the file first, then from the root.
    if(EXISTS "${ROOT}/${dir}/${inc}")
      get_filename_component(target "${ROOT}/${dir}/${inc}" ABSOLUTE)
    else()
      get_filename_component(target "${ROOT}/${inc}" ABSOLUTE)
    endif()
    file(RELATIVE_PATH target "${ROOT}" "${target}")
    if(target MATCHES "^\\.\\./")
      message(NOTICE "layering: ${rel}:${lineNo} includes ${inc}, outside the source tree")
      math(EXPR faults "${faults} + 1")
      continue()
    endif()
    layer_of("${target}" to)
    if(to STREQUAL "")
      continue()
    endif()
    if(NOT to IN_LIST ALLOW_${from})
      set(allowed "${ALLOW_${from}}")
      list(TRANSFORM allowed APPEND "/")
      list(TRANSFORM allowed REPLACE "^engine/$" "engine/ (core)")
      list(JOIN allowed ", " allowed)
      set(fromName "${from}/")
      if(from STREQUAL "engine")
        set(fromName "engine/ (core)")
      endif()
      message(NOTICE
        "layering: ${rel}:${lineNo} includes ${target}; ${fromName} may include only ${allowed}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "layering: ${faults} include(s) cross the layers (the allowed arrows are in the README's source tree)")
endif()
list(LENGTH sources checked)
message(STATUS "layering: ${checked} files keep to their layers")
