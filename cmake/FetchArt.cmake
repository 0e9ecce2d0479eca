# Installs the pinned art set (art/package.json and its lock) into DEST with `npm ci`, which
# checks the lock's integrity hash. Run by the build as: cmake -DNPM=... -DPACKAGE_DIR=...
# -DDEST=... -DMARKER=... -P FetchArt.cmake
# Several builds may share DEST: the set is installed beside it and renamed into place.
if(EXISTS "${MARKER}")
  return()
endif()
set(how "Either make the npm registry reachable and build again, or configure with -DQM_ART=OFF to draw every sprite from the emoji font.")
if(NOT NPM OR NOT EXISTS "${NPM}")
  message(FATAL_ERROR "art set: npm was not found (run scripts/deps.sh). ${how}")
endif()
string(RANDOM LENGTH 10 tag)
set(part "${DEST}.part-${tag}")
file(REMOVE_RECURSE "${part}")
file(MAKE_DIRECTORY "${part}")
file(COPY "${PACKAGE_DIR}/package.json" "${PACKAGE_DIR}/package-lock.json" DESTINATION "${part}")
message(STATUS "art set: fetching with npm ci into ${DEST}")
execute_process(
  COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
  WORKING_DIRECTORY "${part}"
  RESULT_VARIABLE rc
  TIMEOUT 900)
file(RELATIVE_PATH marker_in "${DEST}" "${MARKER}")
if(NOT rc EQUAL 0 OR NOT EXISTS "${part}/${marker_in}")
  file(REMOVE_RECURSE "${part}")
  message(FATAL_ERROR "art set: npm ci failed (${rc}) in ${part}. ${how}")
endif()
if(EXISTS "${DEST}")
  file(REMOVE_RECURSE "${DEST}")  # an earlier, broken install: it lacks the marker
endif()
file(RENAME "${part}" "${DEST}" RESULT moved)
if(NOT moved EQUAL 0)
  file(REMOVE_RECURSE "${part}")  # another build put it in place first
  if(NOT EXISTS "${MARKER}")
    message(FATAL_ERROR "art set: cannot move ${part} to ${DEST}: ${moved}")
  endif()
endif()
