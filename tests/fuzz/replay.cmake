# The fuzz targets' corpora replayed by the test command: each target's code is
# built with the project's own compiler and a small main (replay_main.cpp)
# instead of libFuzzer, and runs every seed once. Seconds, no fuzzing; the
# sanitizer build runs them too (label "unit").
set(_fuzz_dir ${PROJECT_SOURCE_DIR}/tests/fuzz)
function(kestro_fuzz_replay target)
  cmake_parse_arguments(PARSE_ARGV 1 _arg "" "" "LIBRARIES;CORPUS")
  add_executable(replay_fuzz_${target} ${_fuzz_dir}/fuzz_${target}_file.cpp ${_fuzz_dir}/replay_main.cpp)
  target_link_libraries(replay_fuzz_${target} PRIVATE ${_arg_LIBRARIES})
  add_dependencies(unit_tests replay_fuzz_${target})
  add_test(NAME fuzz_replay.${target}
    COMMAND replay_fuzz_${target} ${_fuzz_dir}/seeds/${target} ${_arg_CORPUS})
  set_tests_properties(fuzz_replay.${target} PROPERTIES LABELS "unit" TIMEOUT 300
    # Fontconfig keeps its caches until the process ends: not a leak of ours.
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/fuzz/lsan.supp")
endfunction()

file(GLOB _themes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/themes/*.qdl)
file(GLOB _forms CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/forms/*.kfm)
file(GLOB _gauge_art CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/gauge/*.png)
kestro_fuzz_replay(theme LIBRARIES kestro_skin kestro_platform CORPUS ${_themes})
kestro_fuzz_replay(form LIBRARIES kestro_designer kestro_button kestro_skin kestro_platform Qt6::Widgets
  CORPUS ${_forms})
kestro_fuzz_replay(png LIBRARIES kestro_platform ZLIB::ZLIB CORPUS ${_gauge_art})
