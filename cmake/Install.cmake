# What `cmake --install` puts under the prefix (GNUInstallDirs):
#
#   bin/vantor
#   lib/vantor/                        the modules loaded when first needed
#                                      (platform/CMakeLists.txt), and the
#                                      libraries, in the sanitized build only
#   share/vantor/                      AppSettings.xml naming content/ beside it,
#                                      the content folder, ReflectionMetadata.xml
#   share/applications/                org.vantor.Studio.desktop, org.vantor.Player.desktop
#   share/mime/packages/org.vantor.xml places and models
#   share/icons/hicolor/NxN/           apps/vantor.png and the file types' icons
#   share/dbus-1/services/             org.vantor.Automation.service
#   share/man/man1/vantor.1
#
# The program finds its data in ../share/vantor from its own folder when
# no AppSettings.xml lies beside it (studio/frame/DataFolder.h), so the
# installed tree may move as a whole.
include(GNUInstallDirs)

set(VANTOR_INSTALL_DATA ${CMAKE_INSTALL_DATADIR}/vantor)

# The icons and the manual page are made in the build folder.
set(vantor_desktop_icons ${CMAKE_BINARY_DIR}/desktop-icons)
set(vantor_manual_page ${CMAKE_BINARY_DIR}/vantor.1)
add_custom_command(OUTPUT ${vantor_desktop_icons}/256x256/apps/vantor.png
  COMMAND ${Python3_EXECUTABLE} ${VANTOR_ROOT}/tools/content/make-desktop-icons.py ${vantor_desktop_icons}
  DEPENDS ${VANTOR_ROOT}/tools/content/make-desktop-icons.py ${VANTOR_ROOT}/tools/content/make-tool-cursors.py
          ${VANTOR_ROOT}/tools/content/contentfiles.py
  COMMENT "Drawing the desktop icons" VERBATIM)
add_custom_command(OUTPUT ${vantor_manual_page}
  COMMAND vantor_installtext man ${VANTOR_FILE_VERSION} ${vantor_manual_page}
  DEPENDS vantor_installtext VERBATIM)
add_custom_target(vantor_install_files ALL
  DEPENDS ${vantor_desktop_icons}/256x256/apps/vantor.png ${vantor_manual_page})

install(TARGETS vantor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The sanitized build's libraries are shared objects: they go to
# lib/vantor, which the program and each library find from their own folder.
if(VANTOR_LIBRARY_KIND STREQUAL "SHARED")
  get_target_property(vantor_direct vantor LINK_LIBRARIES)
  vantor_closure(vantor_closure_all ${vantor_direct})
  set(vantor_shared)
  foreach(lib ${vantor_closure_all})
    if(TARGET ${lib})
      get_target_property(kind ${lib} TYPE)
      get_target_property(imported ${lib} IMPORTED)
      if(kind STREQUAL "SHARED_LIBRARY" AND NOT imported)
        list(APPEND vantor_shared ${lib})
      endif()
    endif()
  endforeach()
  set_target_properties(vantor PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}/vantor")
  set_target_properties(${vantor_shared} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${vantor_shared} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/vantor)
endif()
install(FILES ${VANTOR_ROOT}/packaging/AppSettings.xml DESTINATION ${VANTOR_INSTALL_DATA})
install(DIRECTORY ${VANTOR_ROOT}/content/ DESTINATION ${VANTOR_INSTALL_DATA}/content)
# The studio's class and member descriptions, once the source tree has them.
install(FILES ${VANTOR_ROOT}/content/ReflectionMetadata.xml DESTINATION ${VANTOR_INSTALL_DATA})
install(FILES ${VANTOR_ROOT}/packaging/org.vantor.Studio.desktop ${VANTOR_ROOT}/packaging/org.vantor.Player.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VANTOR_ROOT}/packaging/org.vantor.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(DIRECTORY ${vantor_desktop_icons}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "*.png")
install(FILES ${vantor_manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The automation server's service file names the installed program, whose
# path is known only when installing (--prefix).
install(CODE "
  set(vantor_service \"${CMAKE_BINARY_DIR}/org.vantor.Automation.service\")
  execute_process(COMMAND \"$<TARGET_FILE:vantor_installtext>\" service
                          \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/vantor\" \"\${vantor_service}\"
                  RESULT_VARIABLE vantor_service_status)
  if(NOT vantor_service_status EQUAL 0)
    message(FATAL_ERROR \"The automation service file could not be written\")
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/dbus-1/services\" TYPE FILE
       FILES \"\${vantor_service}\")")
