# Opening a large file into a tab against a bare QPlainTextEdit; run through run_open.sh.
qt_add_executable(bench_open_tab
    ${CMAKE_CURRENT_LIST_DIR}/open_tab.cpp ${CMAKE_CURRENT_LIST_DIR}/stallprobe.h)
target_link_libraries(bench_open_tab PRIVATE vexlin_ui)

# Opening a large file into a running window: the longest GUI stall, the first screen of text,
# the fully loaded tab and the peak memory; run through run_open_stall.sh.
qt_add_executable(bench_open_stall ${CMAKE_CURRENT_LIST_DIR}/open_stall.cpp)
target_link_libraries(bench_open_stall PRIVATE vexlin_ui)
