# Installing and packaging. The layout under the prefix:
#   lib/scrapbinder/       Scrapbinder, Scrapbinder-window, Scrapbinder-query, Ravelin, the web engine and sound plugins
#   bin/scrapbinder        a link to lib/scrapbinder/Scrapbinder
#   bin/scrapbinder-ravelin  a link to lib/scrapbinder/Ravelin
#   share/scrapbinder/     the delivered files a new data folder is made from
#   share/applications, share/icons/hicolor, share/metainfo, share/man/man1,
#   share/doc/scrapbinder
# The installed program keeps each user's clips in $XDG_DATA_HOME/Scrapbinder
# (see shell/data_folder_choice.h); the portable folder of the build
# (build/Scrapbinder) keeps working as before.
include(GNUInstallDirs)

set(SB_DIST ${CMAKE_SOURCE_DIR}/dist)
set(SB_LIBEXEC ${CMAKE_INSTALL_LIBDIR}/scrapbinder)
# Debian keeps private programs in /usr/lib/<package>, not the multiarch folder.
if(CMAKE_INSTALL_LIBDIR MATCHES "^lib/")
  set(SB_LIBEXEC lib/scrapbinder)
endif()

install(TARGETS Scrapbinder Scrapbinder-window Scrapbinder-query Ravelin RUNTIME DESTINATION ${SB_LIBEXEC})
if(TARGET scrapbinder-sound)
  install(TARGETS scrapbinder-sound LIBRARY DESTINATION ${SB_LIBEXEC})
endif()
if(TARGET scrapbinder-webengine)
  install(TARGETS scrapbinder-webengine LIBRARY DESTINATION ${SB_LIBEXEC})
endif()
install(CODE "
  set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bin}\")
  file(CREATE_LINK ../${SB_LIBEXEC}/Scrapbinder \"\${bin}/scrapbinder\" SYMBOLIC)
  file(CREATE_LINK ../${SB_LIBEXEC}/Ravelin \"\${bin}/scrapbinder-ravelin\" SYMBOLIC)
  message(STATUS \"Installing: \${bin}/scrapbinder -> ../${SB_LIBEXEC}/Scrapbinder\")
  message(STATUS \"Installing: \${bin}/scrapbinder-ravelin -> ../${SB_LIBEXEC}/Ravelin\")
  set(man \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
  file(MAKE_DIRECTORY \"\${man}\")
  file(CREATE_LINK ravelin.1.gz \"\${man}/scrapbinder-ravelin.1.gz\" SYMBOLIC)")

set(SB_SHARE ${CMAKE_INSTALL_DATADIR}/scrapbinder)
install(FILES ${SB_DIST}/List.dat ${SB_DIST}/CategoryName.dat ${SB_DIST}/keyword.dat ${SB_DIST}/TitleSetup.dat
              ${SB_DIST}/HFileExt.dat ${SB_DIST}/readme.txt ${SB_DIST}/help.html
        DESTINATION ${SB_SHARE})
install(FILES ${SB_DIST}/data/1.bmp ${SB_DIST}/data/2.bmp ${SB_DIST}/data/disableicon.ico
              ${SB_DIST}/icons/scrapbinder.png
        DESTINATION ${SB_SHARE}/data)

install(FILES ${SB_DIST}/scrapbinder.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${SB_DIST}/io.github.scrapbinder.Scrapbinder.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${SB_DIST}/icons/scrapbinder.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${SB_DIST}/icons/hicolor/${size}x${size}/scrapbinder.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# Man pages and the changelog compressed as Debian wants them (no time stamp).
set(SB_GZ_DIR ${CMAKE_BINARY_DIR}/packaging)
set(SB_GZ_FILES)
foreach(page scrapbinder.1 ravelin.1)
  add_custom_command(OUTPUT ${SB_GZ_DIR}/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SB_GZ_DIR}
    COMMAND gzip -9nc ${SB_DIST}/man/${page} > ${SB_GZ_DIR}/${page}.gz
    DEPENDS ${SB_DIST}/man/${page} VERBATIM)
  list(APPEND SB_GZ_FILES ${SB_GZ_DIR}/${page}.gz)
  install(FILES ${SB_GZ_DIR}/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${SB_GZ_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SB_GZ_DIR}
  COMMAND gzip -9nc ${SB_DIST}/packaging/changelog > ${SB_GZ_DIR}/changelog.gz
  DEPENDS ${SB_DIST}/packaging/changelog VERBATIM)
add_custom_target(scrapbinder_packaging_files ALL DEPENDS ${SB_GZ_FILES} ${SB_GZ_DIR}/changelog.gz)
install(FILES ${SB_GZ_DIR}/changelog.gz ${SB_DIST}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrapbinder)
install(FILES ${SB_DIST}/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrapbinder)

# The Debian package: scrapbinder_<version>_<arch>.deb, Depends from the
# shared libraries the programs use (dpkg-shlibdeps) plus what is only
# started or loaded at run time.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrapbinder)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Scrapbinder")
set(CPACK_PACKAGE_CONTACT "Scrapbinder developers <maintainers@scrapbinder.example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Scrapbinder developers <maintainers@scrapbinder.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "clipboard manager that keeps everything you copy")
set(CPACK_PACKAGE_DESCRIPTION "Scrapbinder lives in the system tray and keeps every text, rich text, HTML and
picture copied to the clipboard as a clip: browse and search the history, file
clips into categories by rules, paste them back with hotkeys, rebuild web pages
from the browser's cache, and drive it from a shell (scrapbinder --list/--add).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The web view's helper process, and xdg-open / xdg-email for documents and mail.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin, xdg-utils")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
include(CPack)
