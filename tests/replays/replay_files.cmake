# A run recorded headless plays back to the same final digest, the same bytes
# twice; a replay edited, cut short, from another version or no replay at all
# is refused with one line and an exit status of its own.
#   cmake -DEXE=... -DASSETS=... -DWORKDIR=... -DSCRIPT=... -P replay_files.cmake
cmake_minimum_required(VERSION 3.25)

function(fail msg)
  message(FATAL_ERROR "replay files: ${msg}")
endfunction()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/data)

execute_process(COMMAND ${EXE} --headless --assets ${ASSETS} --data-dir ${WORKDIR}/data
    --script ${SCRIPT} --record ${WORKDIR}/road.replay --verbose
  OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("recording exited with ${rc}:\n${err}")
endif()
if(NOT err MATCHES "final digest ([0-9a-f]+)")
  fail("the recording names no final digest:\n${err}")
endif()
set(digest ${CMAKE_MATCH_1})

file(READ ${WORKDIR}/road.replay text)
foreach(want "set int userCoint 100" "purchase 0 3000" "key back" "background" "foreground"
    "seed 5" "touch move")
  string(FIND "${text}" "\n${want}" at)
  if(at LESS 0)
    fail("the recording lacks \"${want}\"")
  endif()
endforeach()

# play NAME FILE RC REGEX: plays FILE back, its exit status must be RC and its
# standard error (or, for 0, its output) must match REGEX.
function(play name file want_rc regex)
  execute_process(COMMAND ${EXE} --headless --replay ${file} --assets ${ASSETS}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
  if(NOT rc STREQUAL "${want_rc}")
    fail("${name}: exited with ${rc}, expected ${want_rc}; stderr:\n${err}")
  endif()
  if(want_rc EQUAL 0)
    set(seen "${out}")
  else()
    # One line of the replay's own among the game's.
    string(REGEX MATCHALL "(replay:|pelvaro: )[^\n]*" seen "${err}")
    string(REGEX REPLACE "pelvaro: starting;?" "" seen "${seen}")
  endif()
  if(NOT seen MATCHES "${regex}")
    fail("${name}: \"${seen}\" does not match \"${regex}\"")
  endif()
  set(last_out "${out}" PARENT_SCOPE)
endfunction()

play(whole ${WORKDIR}/road.replay 0 "^{\"replay\":\"end\",\"frame\":[0-9]+,\"digest\":\"${digest}\"}\n$")
set(first "${last_out}")
play(again ${WORKDIR}/road.replay 0 "${digest}")
if(NOT first STREQUAL last_out)
  fail("two plays of one replay printed different bytes")
endif()

# One press three frames later: the frames around it keep the total.
string(REGEX MATCH "\nframes ([0-9]+)\n(touch down [^\n]+\nframes 1\ntouch up [^\n]+)\nframes ([0-9]+)\n"
  found "${text}")
if(NOT found)
  fail("no press between two frames lines to move")
endif()
math(EXPR before "${CMAKE_MATCH_1} + 3")
math(EXPR after "${CMAKE_MATCH_3} - 3")
if(after LESS 1)
  fail("the frames after the press are too few to move it")
endif()
string(REPLACE "${found}" "\nframes ${before}\n${CMAKE_MATCH_2}\nframes ${after}\n"
  edited "${text}")
file(WRITE ${WORKDIR}/edited.replay "${edited}")
play(edited ${WORKDIR}/edited.replay 4 "^replay:[0-9]+: frame [0-9]+: [a-zA-Z]+[.a-zA-Z]* differs from the recording$")

string(LENGTH "${text}" size)
math(EXPR half "${size} / 2")
string(SUBSTRING "${text}" 0 ${half} cut)
file(WRITE ${WORKDIR}/cut.replay "${cut}")
play(cut ${WORKDIR}/cut.replay 5 "cut short")

string(REGEX REPLACE "^replay 1 pelvaro [^ \n]+" "replay 1 pelvaro 0.0.0-old" old "${text}")
file(WRITE ${WORKDIR}/old.replay "${old}")
play(old ${WORKDIR}/old.replay 5 "was recorded by pelvaro 0.0.0-old; this is pelvaro ")

play(script ${SCRIPT} 5 "its first line is not a replay header")
play(picture ${ASSETS}/home.jpg 5 "is no replay pelvaro can play")
play(folder ${WORKDIR} 2 "is a folder")

# A replay is a file from elsewhere: a line no recording writes is refused
# with its number before the first frame, so it cannot write a file; a pipe or
# a device is refused at once, without waiting on it or reading it.
string(REPLACE "\nend\n" "\nscreenshot ${WORKDIR}/victim.txt\nend\n" shot "${text}")
file(WRITE ${WORKDIR}/shot.replay "${shot}")
play(screenshot ${WORKDIR}/shot.replay 5
  "shot.replay is no replay pelvaro can play: line [0-9]+: \"screenshot\" is not a line a recording writes")
if(EXISTS ${WORKDIR}/victim.txt)
  fail("the replay's screenshot wrote its file")
endif()
execute_process(COMMAND mkfifo ${WORKDIR}/pipe.replay RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("mkfifo failed")
endif()
play(pipe ${WORKDIR}/pipe.replay 2 "pipe.replay is not a regular file")
play(zeros /dev/zero 2 "/dev/zero is not a regular file")
