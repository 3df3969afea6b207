# bench_mojibake: the repair of every sample of a corpus, one sample a line in, one a line out
# (both base64 of UTF-8). bench/run_mojibake.sh builds the corpus and compares with ftfy.
qt_add_executable(bench_mojibake ${CMAKE_CURRENT_LIST_DIR}/mojibake_driver.cpp)
target_link_libraries(bench_mojibake PRIVATE vexlin_core)
set_target_properties(bench_mojibake PROPERTIES MACOSX_BUNDLE OFF)
