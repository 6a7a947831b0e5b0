# Runs one fuzz target for a few seconds over a fresh copy of its seeds, as
# the CTest test of that target (fuzz/CMakeLists.txt). The copy and whatever
# libFuzzer writes (new inputs, the input of a crash) stay in RUN_DIR in the
# build tree, never in the seeds folder. Fails when the target does: a crash,
# a sanitizer report, a leak, an input slower than TIMEOUT seconds.
#   cmake -DFUZZER=<program> -DSEEDS=<folder> -DRUN_DIR=<folder>
#         -DSECONDS=<n> -DTIMEOUT=<n> -P RunBriefly.cmake
foreach(var FUZZER SEEDS RUN_DIR SECONDS TIMEOUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "RunBriefly.cmake needs -D${var}=...")
  endif()
endforeach()

file(REMOVE_RECURSE "${RUN_DIR}")
file(MAKE_DIRECTORY "${RUN_DIR}/corpus")
file(GLOB seeds "${SEEDS}/*")
if(NOT seeds)
  message(FATAL_ERROR "No seeds in ${SEEDS}")
endif()
file(COPY ${seeds} DESTINATION "${RUN_DIR}/corpus")

execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -timeout=${TIMEOUT}
    "-artifact_prefix=${RUN_DIR}/" "${RUN_DIR}/corpus"
  WORKING_DIRECTORY "${RUN_DIR}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(GLOB found "${RUN_DIR}/crash-*" "${RUN_DIR}/leak-*" "${RUN_DIR}/timeout-*"
    "${RUN_DIR}/oom-*")
  list(JOIN found "\n  " found)
  message(FATAL_ERROR "${FUZZER} failed (${result}); repeat with the input it kept:\n  ${found}")
endif()
