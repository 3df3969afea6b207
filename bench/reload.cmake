# The longest GUI-thread stall while a large file changed on disk is reloaded, and while a start
# reads a large backup left by a crash and restores it; run through run_reload.sh.
qt_add_executable(bench_reload
    ${CMAKE_CURRENT_LIST_DIR}/reload_stall.cpp ${CMAKE_CURRENT_LIST_DIR}/stallprobe.h)
target_link_libraries(bench_reload PRIVATE vexlin_ui)
