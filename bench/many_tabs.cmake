# The cost of one more tab with thousands open (bench_many_tabs, TABS= sets how many).
qt_add_executable(bench_many_tabs ${CMAKE_CURRENT_LIST_DIR}/many_tabs.cpp)
target_link_libraries(bench_many_tabs PRIVATE vexlin_ui)
