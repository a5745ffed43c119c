# How the desktop game installs (`cmake --install build --prefix P`) and its Debian
# package (`cpack -G DEB` in the build folder):
#   P/bin/quindlevarsol
#   P/share/quindlevarsol/          the game's files (Resources/), the font's licence beside it
#   P/share/applications/           the menu entry
#   P/share/metainfo/               the AppStream description
#   P/share/icons/hicolor/          the icon at the usual sizes (tools/art/make_icon.py)
# The executable finds its files from its own folder (../share/quindlevarsol), so an
# installed game starts from anywhere without --resources.
if(NOT TARGET quindlevarsol)
  return()
endif()

include(GNUInstallDirs)
set(QV_APP_ID jp.korbastelin.Quindlevarsol)
set(QV_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/platform/desktop/package)

install(TARGETS quindlevarsol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/quindlevarsol)
install(FILES ${QV_PACKAGE_FILES}/${QV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${QV_PACKAGE_FILES}/${QV_APP_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${QV_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${QV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${QV_PACKAGE_FILES}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/art/icon/${QV_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The Debian package. Its dependencies are the packages of the libraries the executable
# links (checked against ldd by the package test), plus EGL, which SDL opens at run time
# for the OpenGL ES context.
set(QV_DEB_DEPENDS
  libc6 libgcc-s1 libstdc++6
  libsdl2-2.0-0 libsdl2-mixer-2.0-0
  libfreetype6 libpugixml1v5 libstb0 zlib1g
  libgles2 libegl1)
list(JOIN QV_DEB_DEPENDS ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quindlevarsol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Korbastelin")
set(CPACK_PACKAGE_CONTACT "Quindlevarsol maintainers <maintainers@quindlevarsol.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "endless action game: keep a falling ball aloft with short strokes")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "A ball falls through a course that scrolls to the right; drag a short stroke and it\n"
    "bounces off it. Avoid the walls and enemies, collect coins and spend them on new\n"
    "balls in the capsule machine. Mouse or touch screen, any window size or full screen.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The build's debugging information stays in the build folder.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's files are root's, whoever builds it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
