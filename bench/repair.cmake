# bench_repair SCENARIO VARIANT FILE: one measurement per process, so that its peak memory is that
# run's own. bench/run_repair.sh generates a 50 MiB input and drives every scenario, ours against
# the straightforward reference, taking turns.
qt_add_executable(bench_repair ${CMAKE_CURRENT_LIST_DIR}/repair_main.cpp)
target_link_libraries(bench_repair PRIVATE vexlin_ui)
set_target_properties(bench_repair PROPERTIES MACOSX_BUNDLE OFF)
