# The art set: a pinned npm package of sprite images (art/), fetched into a cache outside the
# source tree, and the build step that packs the images the sprite table names into atlases
# in ${CMAKE_BINARY_DIR}/art. The game reads that folder; without it every sprite is drawn
# from the emoji font. A fetch that fails leaves the folder without an atlas (with a warning)
# and is tried again by the next build.
option(QM_ART "Fetch the art set and pack the sprite atlases (OFF: sprites from the emoji font)" ON)

# The atlas tool's size survey and packer, apart so the unit tests can reach them.
add_library(qmatlas STATIC tools/atlas/SpriteSizes.cpp tools/atlas/ShelfPacker.cpp)
target_include_directories(qmatlas PUBLIC tools)
target_compile_options(qmatlas PRIVATE ${QM_WARNINGS})
target_link_libraries(qmatlas PUBLIC nlohmann_json::nlohmann_json)

set(QM_ART_DIR "")
if(QM_ART)
  if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(cache_root "$ENV{XDG_CACHE_HOME}/quillmead")
  elseif(DEFINED ENV{HOME} AND NOT "$ENV{HOME}" STREQUAL "")
    set(cache_root "$ENV{HOME}/.cache/quillmead")
  else()
    set(cache_root "${CMAKE_BINARY_DIR}/art-cache")
  endif()
  # One folder per lock file, so a changed pin never reuses an old install.
  file(SHA256 "${CMAKE_SOURCE_DIR}/art/package-lock.json" lock_hash)
  string(SUBSTRING "${lock_hash}" 0 16 lock_hash)
  set(QM_ART_CACHE "${cache_root}/art-${lock_hash}" CACHE PATH "Where the art set is installed")
  set(art_images "${QM_ART_CACHE}/node_modules/@lobehub/fluent-emoji-3d/assets")
  set(art_marker "${QM_ART_CACHE}/node_modules/@lobehub/fluent-emoji-3d/package.json")
  find_program(QM_NPM npm)
  if(NOT QM_NPM AND NOT EXISTS "${art_marker}")
    message(WARNING "art set: npm was not found (scripts/deps.sh installs it): the build makes no sprite "
                    "atlases and the game draws every sprite from the emoji font.")
  endif()

  add_custom_command(
    OUTPUT "${art_marker}"
    COMMAND "${CMAKE_COMMAND}" -DNPM=${QM_NPM} -DPACKAGE_DIR=${CMAKE_SOURCE_DIR}/art
            -DDEST=${QM_ART_CACHE} -DMARKER=${art_marker} -P ${CMAKE_SOURCE_DIR}/cmake/FetchArt.cmake
    DEPENDS "${CMAKE_SOURCE_DIR}/art/package-lock.json" "${CMAKE_SOURCE_DIR}/cmake/FetchArt.cmake"
    COMMENT "Fetching the art set (npm ci)"
    VERBATIM)

  add_executable(qm_atlas tools/atlas/main.cpp)
  target_compile_options(qm_atlas PRIVATE ${QM_WARNINGS})
  target_link_libraries(qm_atlas PRIVATE qmcore qmatlas)

  set(QM_ART_DIR "${CMAKE_BINARY_DIR}/art")
  file(GLOB art_scene_files CONFIGURE_DEPENDS assets/scenes/*.json assets/prefabs/*.json)
  add_custom_command(
    OUTPUT "${QM_ART_DIR}/atlas.json"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:qm_atlas> --assets ${CMAKE_SOURCE_DIR}/assets --images ${art_images} --out ${QM_ART_DIR}
            --missing-images skip
    DEPENDS qm_atlas "${art_marker}" "${CMAKE_SOURCE_DIR}/assets/sprites.json" ${art_scene_files}
    COMMENT "Packing the sprite atlases"
    VERBATIM)
  add_custom_target(art ALL DEPENDS "${QM_ART_DIR}/atlas.json")
endif()
target_compile_definitions(qmcore PUBLIC QM_ART_DIR="${QM_ART_DIR}")
