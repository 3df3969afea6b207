# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Quorvel Software
#
# Installs the program with its desktop entry, icon and AppStream metadata, and lets CPack build
# a Debian package from the same rules: `cmake --install build` or `cpack --config
# build/CPackConfig.cmake`.

include(GNUInstallDirs)

# The reverse-DNS identifier names the desktop entry, the icon and the metadata alike, so that
# desktops and software centres can tie them together.
set(VEXLIN_APP_ID com.quorvelsoftware.vexlin)
set(_packaging_dir ${CMAKE_CURRENT_LIST_DIR})

# The release date follows SOURCE_DATE_EPOCH when it is set, so that a package build can be
# reproduced.
string(TIMESTAMP VEXLIN_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${_packaging_dir}/${VEXLIN_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/packaging/${VEXLIN_APP_ID}.metainfo.xml @ONLY)

# Qt's project set-up asks for an $ORIGIN run path, for a Qt installed beside the program; the
# system's Qt needs none, and the linked binary has no run-path entry to rewrite.
set_target_properties(vexlin PROPERTIES INSTALL_RPATH "")
install(TARGETS vexlin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging_dir}/${VEXLIN_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging_dir}/vexlin.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${VEXLIN_APP_ID}.svg)
install(FILES ${PROJECT_BINARY_DIR}/packaging/${VEXLIN_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexlin)
set(CPACK_PACKAGE_VENDOR "Quorvel Software")
set(CPACK_PACKAGE_CONTACT "Quorvel Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# Debian wants the long description in lines of at most 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "Vexlin opens plain-text files and Python sources whatever their encoding,\n\
shows the encoding in the status bar and saves back in it with LF line\n\
endings. It repairs garbled text, compares two documents line by line,\n\
checks Python with pyright and ruff, runs scripts in a terminal, prints,\n\
exports PDF and copies MD5 and SHA digests.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links come from dpkg-shlibdeps (Debian's dpkg-dev); what it runs
# or loads at run time is declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "x-terminal-emulator")

include(CPack)
