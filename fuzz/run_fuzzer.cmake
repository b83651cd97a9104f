# One brief fuzzing run for the tests:
#   cmake -DFUZZER=exe -DRUNS=n -DMAX_LEN=bytes -DSEEDS=dir -DWORK=dir -P run_fuzzer.cmake
# New inputs go to a fresh folder under WORK, so the seeds stay as built and
# every run does the same work. A crash leaves its input in WORK.
cmake_minimum_required(VERSION 3.25)

# The targets write and sync small files many times a run (the settings store syncs
# every commit): their scratch folder goes in memory where the machine has a tmpfs, so
# that the runs do not wait on the disk.
if(NOT DEFINED ENV{TMPDIR} AND IS_DIRECTORY /dev/shm)
  execute_process(COMMAND test -w /dev/shm RESULT_VARIABLE not_writable)
  if(not_writable EQUAL 0)
    set(ENV{TMPDIR} /dev/shm)
  endif()
endif()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/new)
# -close_fd_mask=2: the game's one-line warnings about bad input would drown
# the output; libFuzzer and the sanitizers still report on their own stream.
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -max_len=${MAX_LEN} -timeout=20 -rss_limit_mb=2048
    -close_fd_mask=2 -print_final_stats=1 -artifact_prefix=${WORK}/ ${WORK}/new ${SEEDS}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${rc}); the input is in ${WORK}")
endif()
