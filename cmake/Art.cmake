# The art set: a pinned npm package of sprite images (art/), fetched into a cache outside the
# source tree, and the build step that packs the images the sprite table names into atlases
# in ${CMAKE_BINARY_DIR}/art. The game reads that folder; without it every sprite is drawn
# from the emoji font.
option(QM_ART "Fetch the art set and pack the sprite atlases (OFF: sprites from the emoji font)" ON)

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

  add_custom_command(
    OUTPUT "${art_marker}"
    COMMAND "${CMAKE_COMMAND}" -DNPM=${QM_NPM} -DPACKAGE_DIR=${CMAKE_SOURCE_DIR}/art
            -DDEST=${QM_ART_CACHE} -DMARKER=${art_marker} -P ${CMAKE_SOURCE_DIR}/cmake/FetchArt.cmake
    DEPENDS "${CMAKE_SOURCE_DIR}/art/package-lock.json" "${CMAKE_SOURCE_DIR}/cmake/FetchArt.cmake"
    COMMENT "Fetching the art set (npm ci)"
    VERBATIM)

  file(GLOB QM_ATLAS_TOOL_SOURCES CONFIGURE_DEPENDS tools/atlas/*.cpp)
  add_executable(qm_atlas ${QM_ATLAS_TOOL_SOURCES})
  target_compile_options(qm_atlas PRIVATE ${QM_WARNINGS})
  target_link_libraries(qm_atlas PRIVATE qmcore)

  set(QM_ART_DIR "${CMAKE_BINARY_DIR}/art")
  file(GLOB art_scene_files CONFIGURE_DEPENDS assets/scenes/*.json assets/prefabs/*.json)
  add_custom_command(
    OUTPUT "${QM_ART_DIR}/atlas.json"
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:qm_atlas> --assets ${CMAKE_SOURCE_DIR}/assets --images ${art_images} --out ${QM_ART_DIR}
    DEPENDS qm_atlas "${art_marker}" "${CMAKE_SOURCE_DIR}/assets/sprites.json" ${art_scene_files}
    COMMENT "Packing the sprite atlases"
    VERBATIM)
  add_custom_target(art ALL DEPENDS "${QM_ART_DIR}/atlas.json")
endif()
target_compile_definitions(qmcore PUBLIC QM_ART_DIR="${QM_ART_DIR}")
