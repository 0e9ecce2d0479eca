# Tests of the art step: the atlas tool's parts in the unit tests, and the build going on
# without the art set when it cannot be fetched.
target_link_libraries(unit_tests PRIVATE qmatlas)
if(QM_ART)
  # An npm that cannot reach any registry (offline, with an empty cache of its own): a warning
  # and no install, not a failed build.
  set(fetch_test "${CMAKE_BINARY_DIR}/art-test/fetch")
  add_test(NAME art.fetchFailureIsAWarning
    COMMAND ${CMAKE_COMMAND} -E env npm_config_offline=true npm_config_cache=${fetch_test}/npm-cache
            ${CMAKE_COMMAND} -DNPM=${QM_NPM} -DPACKAGE_DIR=${CMAKE_SOURCE_DIR}/art -DDEST=${fetch_test}/set
            -DMARKER=${fetch_test}/set/node_modules/@lobehub/fluent-emoji-3d/package.json
            -P ${CMAKE_SOURCE_DIR}/cmake/FetchArt.cmake)
  set_tests_properties(art.fetchFailureIsAWarning PROPERTIES
    PASS_REGULAR_EXPRESSION "Building without the sprite atlases"
    FAIL_REGULAR_EXPRESSION "CMake Error")
  # No images to pack: the tool empties the atlas folder and says so; the game draws from the font.
  add_test(NAME art.atlasWithoutImagesIsSkipped
    COMMAND qm_atlas --assets ${CMAKE_SOURCE_DIR}/assets --images ${CMAKE_BINARY_DIR}/art-test/no-images
            --out ${CMAKE_BINARY_DIR}/art-test/atlas --missing-images skip)
  set_tests_properties(art.atlasWithoutImagesIsSkipped PROPERTIES
    PASS_REGULAR_EXPRESSION "no sprite atlas is made")
endif()
