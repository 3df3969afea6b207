# bench_digests ALGORITHM FILE: one file hash per process, so its peak memory is that run's own.
# bench/run_digests.sh drives it against openssl dgst and the coreutils programs.
qt_add_executable(bench_digests ${CMAKE_CURRENT_LIST_DIR}/digests_hashfile.cpp)
target_link_libraries(bench_digests PRIVATE vexlin_core)
set_target_properties(bench_digests PROPERTIES MACOSX_BUNDLE OFF)

# Printing a long numbered listing to PDF.
qt_add_executable(bench_print_listing ${CMAKE_CURRENT_LIST_DIR}/print_listing.cpp)
target_link_libraries(bench_print_listing PRIVATE vexlin_ui)
