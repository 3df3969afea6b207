# The longest GUI-thread stall while a large modified document is backed up; run through
# run_recovery.sh.
qt_add_executable(bench_recovery ${CMAKE_CURRENT_LIST_DIR}/recovery_stall.cpp)
target_link_libraries(bench_recovery PRIVATE vexlin_ui)
