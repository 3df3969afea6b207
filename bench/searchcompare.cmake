# Find, replace, line comparison and the range layer on a 1,000,000-line document, against the
# plain Qt ways of doing the same in the same run.
qt_add_executable(bench_searchcompare searchcompare_main.cpp)
target_link_libraries(bench_searchcompare PRIVATE vexlin_core Qt6::Widgets)
