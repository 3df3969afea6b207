# Opening large files: detection, decoding and normalisation against a Python reference.
# Run through run_codecs.sh, which builds in Release and generates the inputs.
qt_add_executable(bench_codecs ${CMAKE_CURRENT_LIST_DIR}/codecs_load.cpp)
target_link_libraries(bench_codecs PRIVATE vexlin_core)

# Opening Windows-1251 and Shift_JIS files, and detection's cost on UTF-8; see run_legacy.sh.
qt_add_executable(bench_legacy_open ${CMAKE_CURRENT_LIST_DIR}/legacy_open.cpp)
target_link_libraries(bench_legacy_open PRIVATE vexlin_core)
