# Aligning two 1,000,000-line files against git's histogram diff and GNU diff, and the GUI stall
# of an aligned Run Compare.
qt_add_executable(bench_compare_align ${CMAKE_CURRENT_LIST_DIR}/compare_align.cpp)
target_link_libraries(bench_compare_align PRIVATE vexlin_ui)
target_include_directories(bench_compare_align PRIVATE ${CMAKE_CURRENT_LIST_DIR})
