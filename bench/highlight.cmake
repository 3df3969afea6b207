# Python colouring: throughput over the standard library against peers, and a large file in
# the editor. Run through bench/run_highlight.sh, which builds them in Release.
qt_add_executable(bench_highlight_throughput
    ${CMAKE_CURRENT_LIST_DIR}/highlight_throughput.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/colouringoracle.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/colouringoracle.h)
target_link_libraries(bench_highlight_throughput PRIVATE vexlin_core)

qt_add_executable(bench_highlight_editor ${CMAKE_CURRENT_LIST_DIR}/highlight_editor.cpp)
target_link_libraries(bench_highlight_editor PRIVATE vexlin_ui Qt6::Test)
