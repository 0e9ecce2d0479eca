# Runs one scenario script on a fresh data folder with a fixed seed and clock, and settings of its
# own (none: the player's mail account is never used by a test).
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(STRINGS ${SCRIPT} header LIMIT_COUNT 5 REGEX "^# args:")
set(extra "")
if(header)
  string(REGEX REPLACE "^# args:[ ]*" "" extra "${header}")
  separate_arguments(extra UNIX_COMMAND "${extra}")
endif()
execute_process(
  COMMAND ${QM} --headless --data ${WORK} --settings ${WORK}/settings.toml --seed 7 --clock 2026-03-01T09:00:00
          ${extra} --script ${SCRIPT}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "scenario ${SCRIPT} exited with ${rc}")
endif()
