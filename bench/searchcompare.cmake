# Find, replace, line comparison and the range layer on a 1,000,000-line document, against the
# plain Qt ways of doing the same in the same run.
qt_add_executable(bench_searchcompare searchcompare_main.cpp)
target_link_libraries(bench_searchcompare PRIVATE vexlin_core Qt6::Widgets)

# The same work through the window's commands, with the interactive events afterwards.
qt_add_executable(bench_commands_large ${CMAKE_CURRENT_LIST_DIR}/commands_large.cpp)
target_link_libraries(bench_commands_large PRIVATE vexlin_ui Qt6::Test)

# The long commands with a GUI-stall probe: the longest gap of a 5 ms timer and the total time.
qt_add_executable(bench_commands_stall ${CMAKE_CURRENT_LIST_DIR}/commands_stall.cpp)
target_link_libraries(bench_commands_stall PRIVATE vexlin_ui vexlin_testsupport)

# Everyday commands (Save, Copy, Word Wrap, zoom, Undo, Close) on a large document, with the
# stall probe.
qt_add_executable(bench_everyday_stall ${CMAKE_CURRENT_LIST_DIR}/everyday_stall.cpp)
target_link_libraries(bench_everyday_stall PRIVATE vexlin_ui vexlin_testsupport Qt6::Test)
