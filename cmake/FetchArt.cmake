# Installs the pinned art set (art/package.json and its lock) into DEST with `npm ci`, which
# checks the lock's integrity hash. Run by the build as: cmake -DNPM=... -DPACKAGE_DIR=...
# -DDEST=... -DMARKER=... -P FetchArt.cmake
# Several builds may share DEST: the set is installed beside it and renamed into place.
# A fetch that fails (no npm, no registry) is a warning, not an error: the build goes on without
# the atlases, the game draws every sprite from the emoji font, and the next build tries again.
if(EXISTS "${MARKER}")
  return()
endif()
function(without_art why)
  message(WARNING "art set: ${why}\n"
    "Building without the sprite atlases: the game draws every sprite from the emoji font. "
    "The next build fetches again (make the npm registry reachable; -DQM_ART=OFF skips the art set).")
endfunction()
if(NOT NPM OR NOT EXISTS "${NPM}")
  without_art("npm was not found (scripts/deps.sh installs it).")
  return()
endif()
string(RANDOM LENGTH 10 tag)
set(part "${DEST}.part-${tag}")
file(REMOVE_RECURSE "${part}")
file(MAKE_DIRECTORY "${part}")
file(COPY "${PACKAGE_DIR}/package.json" "${PACKAGE_DIR}/package-lock.json" DESTINATION "${part}")
message(STATUS "art set: fetching with npm ci into ${DEST}")
execute_process(
  # Few, short retries: an offline build tries this on every build and should not wait long.
  COMMAND "${NPM}" ci --ignore-scripts --no-audit --no-fund --loglevel=error
          --fetch-retries=1 --fetch-retry-mintimeout=2000 --fetch-retry-maxtimeout=5000
  WORKING_DIRECTORY "${part}"
  RESULT_VARIABLE rc
  TIMEOUT 900)
file(RELATIVE_PATH marker_in "${DEST}" "${MARKER}")
if(NOT rc EQUAL 0 OR NOT EXISTS "${part}/${marker_in}")
  file(REMOVE_RECURSE "${part}")
  without_art("npm ci could not install it (${rc}).")
  return()
endif()
if(EXISTS "${DEST}")
  file(REMOVE_RECURSE "${DEST}")  # an earlier, broken install: it lacks the marker
endif()
file(RENAME "${part}" "${DEST}" RESULT moved)
if(NOT moved EQUAL 0)
  file(REMOVE_RECURSE "${part}")  # another build put it in place first
  if(NOT EXISTS "${MARKER}")
    without_art("cannot move ${part} to ${DEST}: ${moved}")
  endif()
endif()
