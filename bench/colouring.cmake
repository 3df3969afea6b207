# Python colouring of a large file in slices against today's whole-file pass, in the editor.
# Run through bench/run_colouring.sh, which builds it in Release.
qt_add_executable(bench_colouring_progressive
    ${CMAKE_CURRENT_LIST_DIR}/colouring_progressive.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/colouringreference.cpp
    ${PROJECT_SOURCE_DIR}/tests/editor/colouringreference.h)
target_include_directories(bench_colouring_progressive PRIVATE ${PROJECT_SOURCE_DIR}/tests/editor)
target_link_libraries(bench_colouring_progressive PRIVATE vexlin_ui)
