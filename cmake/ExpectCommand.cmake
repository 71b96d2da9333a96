# cmake -DCOMMAND=<;-list> -DEXPECT_EXIT=<code or NONZERO> -DEXPECT_OUTPUT=<regex> -P ExpectCommand.cmake
# Runs one command and checks its exit code and its combined output together.
execute_process(COMMAND ${COMMAND}
  RESULT_VARIABLE exitCode OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
set(all "${out}${err}")
message(STATUS "exit code: ${exitCode}\n--- output ---\n${all}--------------")
if(EXPECT_EXIT STREQUAL "NONZERO")
  if(exitCode EQUAL 0 OR NOT exitCode MATCHES "^[0-9]+$")
    message(FATAL_ERROR "expected a non-zero exit code, got '${exitCode}'")
  endif()
elseif(NOT exitCode STREQUAL EXPECT_EXIT)
  message(FATAL_ERROR "expected exit code ${EXPECT_EXIT}, got '${exitCode}'")
endif()
if(DEFINED EXPECT_OUTPUT AND NOT all MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "output does not match: ${EXPECT_OUTPUT}")
endif()
