# Encoding detection accuracy against uchardet and ICU's detector on real text, and its time on
# large files; run through run_detect.sh. uchardet and ICU are measured here only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(UCHARDET IMPORTED_TARGET uchardet)
pkg_check_modules(ICU_I18N IMPORTED_TARGET icu-i18n)
if(UCHARDET_FOUND AND ICU_I18N_FOUND)
    qt_add_executable(bench_detect ${CMAKE_CURRENT_LIST_DIR}/detect_accuracy.cpp)
    target_link_libraries(bench_detect PRIVATE vexlin_core PkgConfig::UCHARDET PkgConfig::ICU_I18N)
endif()
