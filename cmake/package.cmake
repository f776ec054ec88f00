# The Debian package: `cmake --build --preset package && cpack --preset package` makes
# build/package/velmora_VERSION_amd64.deb. It installs in /opt/velmora what `cmake --install`
# installs, the desktop entry in /usr/share/applications, and declares the Debian packages of
# the shared libraries it links (found by dpkg-shlibdeps) and of Qt's platform plugins. Its
# maintainer scripts register the classes on installation, remove the registry with the
# package, and remove the administrator's Init.xml on purge alone; no data folder is touched.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmora)
set(CPACK_PACKAGE_VENDOR Velmora)
set(CPACK_PACKAGE_CONTACT "Velmora <root@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "cost sheets of a hospital and its wards, per reporting period")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Records per reporting period what a hospital and each of its wards spend,\n"
  "keeps the registers, backs up the database, exports a period and shows reports.\n"
  "The program folder is /opt/velmora/bin; mkdata there makes the hospital's data folder.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Installed as `cmake --install` does, with the prefix /opt/velmora under a staging DESTDIR.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /opt/velmora)
set(CPACK_PACKAGING_INSTALL_PREFIX /opt/velmora)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The program's own libraries sit beside it in bin/ (found through $ORIGIN).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bin")
# Qt loads its platform plugin (X11, Wayland) at run time: no linked library names it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/cmake/debian/postinst;${PROJECT_SOURCE_DIR}/cmake/debian/prerm;${PROJECT_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
