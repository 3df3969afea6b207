# Opening large files: detection, decoding and normalisation against a Python reference.
# Run through run_codecs.sh, which builds in Release and generates the inputs.
qt_add_executable(bench_codecs ${CMAKE_CURRENT_LIST_DIR}/codecs_load.cpp)
target_link_libraries(bench_codecs PRIVATE vexlin_core)
