# Runs one fuzzer for RUNS inputs, or for SECONDS where that comes first, from
# the seeds in SEEDS. What it finds goes into a fresh directory WORK, never
# into the seeds kept in the source tree; an input that breaks the target is
# left there as crash-*, leak-* or timeout-*.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" -runs=${RUNS} -max_total_time=${SECONDS} -timeout=10 -print_final_stats=1
          "-artifact_prefix=${WORK}/" ${OPTIONS} "${WORK}/corpus" "${SEEDS}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input is in ${WORK}")
endif()
