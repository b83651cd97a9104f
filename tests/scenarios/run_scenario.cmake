# Runs one harness scenario: cmake -DEXE=... -DNAME=... -DWORKDIR=... [options] -P run_scenario.cmake
#
#   SCRIPTS       scripts run one after another over one data folder (a restart each)
#   EXPECTED      files holding the exact stdout of each script ("-" to skip one)
#   ASSETS        the content folder
#   ARGS          more flags for every scripted run (space separated)
#   RAW_ARGS      run the executable once with exactly these flags instead
#   WINDOWED      the scripts drive a real window (no --headless; give a WRAP)
#   WRAP          a command line put in front of the executable (e.g. xvfb-run -a)
#   ENV           variables for the runs (space separated NAME=VALUE); the language ones
#                 (LANGUAGE, LC_ALL, LC_MESSAGES, LANG) are cleared otherwise, so that a
#                 run speaks English whatever the machine's locale
#   NO_DISPLAY    run without DISPLAY / WAYLAND_DISPLAY: ON lets SDL choose its video
#                 driver, a name (x11) asks for that one
#   EXPECT_RC     exit code of the last run (default 0; earlier runs must give 0)
#   STDERR_REGEX  the last run's stderr must match
#   PREPARE       "garbage-settings": a settings file that is not a database
#   REPEAT        run everything again from a fresh data folder: same bytes out
#   PNG           screenshot written by the scripts (relative to WORKDIR) and
#   PNG_ARGS      what png_check checks in it: WIDTH HEIGHT [X Y RRGGBB]...
#   PNG_CHECK     the png_check executable
#
# With PELVARO_UPDATE_EXPECTED=1 in the environment the outputs are written to
# the EXPECTED files instead of compared (review the diff before keeping it).
cmake_minimum_required(VERSION 3.25)

function(fail msg)
  message(FATAL_ERROR "scenario ${NAME}: ${msg}")
endfunction()

# Lists arrive joined with "|" (a ";" would split the test's command line).
string(REPLACE "|" ";" SCRIPTS "${SCRIPTS}")
string(REPLACE "|" ";" EXPECTED "${EXPECTED}")
separate_arguments(args UNIX_COMMAND "${ARGS}")
separate_arguments(raw_args UNIX_COMMAND "${RAW_ARGS}")
separate_arguments(wrap UNIX_COMMAND "${WRAP}")
separate_arguments(png_args UNIX_COMMAND "${PNG_ARGS}")
if(NOT DEFINED EXPECT_RC)
  set(EXPECT_RC 0)
endif()
separate_arguments(env UNIX_COMMAND "${ENV}")
set(prefix ${CMAKE_COMMAND} -E env --unset=LANGUAGE --unset=LC_ALL --unset=LC_MESSAGES
  --unset=LANG ${env} ${wrap})
if(NO_DISPLAY)
  # ON: SDL picks its video driver itself; otherwise the driver to ask for.
  if(NO_DISPLAY STREQUAL "ON")
    set(driver --unset=SDL_VIDEODRIVER)
  else()
    set(driver SDL_VIDEODRIVER=${NO_DISPLAY})
  endif()
  set(prefix ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY ${driver} ${prefix})
endif()

# Runs every script once over a fresh data folder; sets outputs_<pass> to the
# list of stdout files.
function(run_all pass)
  set(dir ${WORKDIR}/${pass})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/data)
  if(PREPARE STREQUAL "garbage-settings")
    file(WRITE ${dir}/data/settings.sqlite3 "this is not a database, it is a note\n")
  endif()
  set(outs)
  if(RAW_ARGS)
    set(runs raw)
  else()
    set(runs ${SCRIPTS})
  endif()
  list(LENGTH runs count)
  set(i 0)
  foreach(script ${runs})
    math(EXPR i "${i} + 1")
    if(RAW_ARGS)
      set(cmd ${prefix} ${EXE} ${raw_args})
    else()
      set(headless --headless)
      if(WINDOWED)
        set(headless)
      endif()
      set(cmd ${prefix} ${EXE} ${headless} --data-dir ${dir}/data --assets ${ASSETS}
        --script ${script} ${args})
    endif()
    execute_process(COMMAND ${cmd} WORKING_DIRECTORY ${dir}
      OUTPUT_FILE ${dir}/out${i}.txt ERROR_VARIABLE err RESULT_VARIABLE rc)
    file(WRITE ${dir}/err${i}.txt "${err}")
    if(i EQUAL count)
      if(NOT rc STREQUAL "${EXPECT_RC}")
        fail("run ${i} exited with ${rc}, expected ${EXPECT_RC}; stderr:\n${err}")
      endif()
      if(DEFINED STDERR_REGEX AND NOT err MATCHES "${STDERR_REGEX}")
        fail("stderr does not match '${STDERR_REGEX}':\n${err}")
      endif()
    elseif(NOT rc EQUAL 0)
      fail("run ${i} exited with ${rc}; stderr:\n${err}")
    endif()
    list(APPEND outs ${dir}/out${i}.txt)
  endforeach()
  if(PREPARE STREQUAL "garbage-settings" AND NOT EXISTS ${dir}/data/settings.sqlite3.damaged-1)
    fail("the damaged settings file was not kept as settings.sqlite3.damaged-1")
  endif()
  set(outputs_${pass} ${outs} PARENT_SCOPE)
endfunction()

run_all(first)

set(i 0)
foreach(expected ${EXPECTED})
  list(GET outputs_first ${i} got)
  math(EXPR i "${i} + 1")
  if(expected STREQUAL "-")
    continue()
  endif()
  if("$ENV{PELVARO_UPDATE_EXPECTED}" STREQUAL "1")
    file(COPY_FILE ${got} ${expected})
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${got} ${expected} RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    file(READ ${got} text)
    fail("output of run ${i} differs from ${expected}; got:\n${text}")
  endif()
endforeach()

if(PNG)
  execute_process(COMMAND ${PNG_CHECK} ${WORKDIR}/first/${PNG} ${png_args}
    ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("screenshot check failed:\n${err}")
  endif()
endif()

if(REPEAT)
  run_all(second)
  set(i 0)
  foreach(got ${outputs_first})
    list(GET outputs_second ${i} again)
    math(EXPR i "${i} + 1")
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${got} ${again} RESULT_VARIABLE diff)
    if(NOT diff EQUAL 0)
      fail("run ${i} printed different bytes the second time (${got} vs ${again})")
    endif()
  endforeach()
  if(PNG)
    file(SHA256 ${WORKDIR}/first/${PNG} a)
    file(SHA256 ${WORKDIR}/second/${PNG} b)
    if(NOT a STREQUAL b)
      fail("the screenshot differs between two runs")
    endif()
  endif()
endif()
