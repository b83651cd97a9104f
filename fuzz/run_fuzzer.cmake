# One brief fuzzing run for the tests:
#   cmake -DFUZZER=exe -DRUNS=n -DMAX_LEN=bytes -DSEEDS=dir -DWORK=dir -P run_fuzzer.cmake
# New inputs go to a fresh folder under WORK, so the seeds stay as built and
# every run does the same work. A crash leaves its input in WORK.
cmake_minimum_required(VERSION 3.25)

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
