# The large-file view on generated files of 1 GiB and more and on a one-line JSON file:
# first screen, complete index against wc -l, memory, Ctrl+End, Go to Line, Find against
# grep, and the longest GUI-thread stall; run through run_largefile.sh.
qt_add_executable(bench_largefile
    ${CMAKE_CURRENT_LIST_DIR}/largefile_view.cpp ${CMAKE_CURRENT_LIST_DIR}/stallprobe.h)
target_link_libraries(bench_largefile PRIVATE vexlin_ui)
