# The board's recordings as files, played by the board and by --replay:
#   cmake -DEXE=... -DASSETS=... -DWORKDIR=... -DPLAY=... -DWATCH=... -P score_board_files.cmake
# PLAY leaves one run on the board and watches it to its end; WATCH watches
# it again and dumps the watch bar and any note.
cmake_minimum_required(VERSION 3.25)

function(fail msg)
  message(FATAL_ERROR "score board files: ${msg}")
endfunction()

file(REMOVE_RECURSE ${WORKDIR})
file(MAKE_DIRECTORY ${WORKDIR}/data)
set(run ${WORKDIR}/data/runs/run-1.replay)

# run_script SCRIPT OUT: the game under SCRIPT over the data folder.
function(run_script script out)
  execute_process(COMMAND ${EXE} --headless --data-dir ${WORKDIR}/data --assets ${ASSETS}
      --script ${script} WORKING_DIRECTORY ${WORKDIR}
    OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    fail("${script} exited with ${rc}:\n${e}")
  endif()
  set(${out} "${o}" PARENT_SCOPE)
endfunction()

# replay FILE RC: --replay on FILE must exit RC; sets replay_out, replay_err.
function(replay file want)
  execute_process(COMMAND ${EXE} --headless --replay ${file} --assets ${ASSETS}
    OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
  if(NOT rc EQUAL want)
    fail("--replay ${file} exited with ${rc}, expected ${want}:\n${e}")
  endif()
  set(replay_out "${o}" PARENT_SCOPE)
  set(replay_err "${e}" PARENT_SCOPE)
endfunction()

# WATCH's output must match SEEN and show the note's picture.
function(watch_again seen note)
  run_script(${WATCH} out)
  if(NOT out MATCHES "${seen}")
    fail("no ${seen} in:\n${out}")
  endif()
  if(NOT out MATCHES "\"picture\":\"${note}\"")
    fail("no ${note} on the screen:\n${out}")
  endif()
endfunction()

run_script(${PLAY} out)
if(NOT out MATCHES "\"state\":\"ended\",\"frame\":([0-9]+),\"speed\":4,\"watchPaused\":false,\"digest\":\"([0-9a-f]+)\"")
  fail("the board's player did not reach the end:\n${out}")
endif()
set(frame ${CMAKE_MATCH_1})
set(digest ${CMAKE_MATCH_2})
if(NOT EXISTS ${run})
  fail("the run's recording is not beside the database")
endif()

# --replay plays the same file to the same end.
replay(${run} 0)
if(NOT replay_out STREQUAL "{\"replay\":\"end\",\"frame\":${frame},\"digest\":\"${digest}\"}\n")
  fail("--replay ended elsewhere than the board's player (frame ${frame}, ${digest}):\n${replay_out}")
endif()
file(READ ${run} whole)

# Watching while --record writes the player's own play down would record
# another's input: refused with its note on the board, and on the command
# line with an error, nothing written.
set(recorded ${WORKDIR}/recorded.replay)
execute_process(COMMAND ${EXE} --headless --data-dir ${WORKDIR}/data --assets ${ASSETS}
    --script ${WATCH} --record ${recorded} WORKING_DIRECTORY ${WORKDIR}
  OUTPUT_VARIABLE out ERROR_VARIABLE e RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  fail("the board watched under --record exited with ${rc}:\n${e}")
endif()
if(NOT out MATCHES "\"scene\":\"ScoreBoardScene\",\"node\":null" OR
   NOT out MATCHES "\"picture\":\"watchRecording.png\"")
  fail("a run watched under --record was not refused on the screen:\n${out}")
endif()
file(REMOVE ${recorded})
execute_process(COMMAND ${EXE} --headless --replay ${run} --record ${recorded} --assets ${ASSETS}
  OUTPUT_VARIABLE o ERROR_VARIABLE e RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT e MATCHES "--record" OR EXISTS ${recorded})
  fail("--replay with --record was not refused (${rc}):\n${e}")
endif()

# Recorded by another version: refused with its note, and by --replay.
string(REGEX REPLACE "^replay 1 pelvaro [^ ]+ " "replay 1 pelvaro 0.0.0-old " old "${whole}")
file(WRITE ${run} "${old}")
# Refused on the board itself: no watch bar comes up.
set(refused "\"scene\":\"ScoreBoardScene\",\"node\":null")
watch_again("${refused}" watchOld.png)
replay(${run} 5)

# A recording the game no longer matches: it plays, then stops with a note.
string(REGEX REPLACE "\ndigest ([0-9]+) [0-9a-f]+ " "\ndigest \\1 0123456789abcdef " edited
  "${whole}")
file(WRITE ${run} "${edited}")
watch_again("\"state\":\"differs\"" watchDiffers.png)
replay(${run} 4)

# Gone: the note says so.
file(REMOVE ${run})
watch_again("${refused}" watchMissing.png)

# The runs folder cannot be made (a file holds its name): the run's score is
# still kept on the board, without its recording.
file(REMOVE_RECURSE ${WORKDIR}/data)
file(MAKE_DIRECTORY ${WORKDIR}/data)
file(WRITE ${WORKDIR}/data/runs "not a folder\n")
# (The script then finds no recording to watch: its exit is not asked.)
execute_process(COMMAND ${EXE} --headless --data-dir ${WORKDIR}/data --assets ${ASSETS}
    --script ${PLAY} WORKING_DIRECTORY ${WORKDIR} OUTPUT_VARIABLE out ERROR_VARIABLE e)
if(NOT out MATCHES "\"name\":\"row1\"" OR NOT e MATCHES "kept without its recording")
  fail("the score was lost with its recording:\n${e}")
endif()
