# Installing the library like the system libraries it sits beside: the header, the shared
# library with its soname, a pkg-config file and a CMake package (find_package(Pelm3D) giving
# Pelm3D::Pelm3D). Both description files locate the prefix from where they are installed, so
# an installed tree can be moved. `cpack -G DEB` packs the same files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(pelm_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Pelm3D)

install(TARGETS Pelm3D EXPORT Pelm3DTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
# The HLSL front-end process, where the library looks for it: a folder of its own beside it.
install(TARGETS pelm3d_hlslc RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/pelm3d)
install(FILES ${PROJECT_SOURCE_DIR}/include/pelm3d.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT Pelm3DTargets NAMESPACE Pelm3D:: DESTINATION ${pelm_cmake_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/Pelm3DConfig.cmake.in
  ${PROJECT_BINARY_DIR}/Pelm3DConfig.cmake INSTALL_DESTINATION ${pelm_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/Pelm3DConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/Pelm3DConfig.cmake ${PROJECT_BINARY_DIR}/Pelm3DConfigVersion.cmake
  DESTINATION ${pelm_cmake_dir})

# The prefix as seen from the installed pkg-config folder.
file(RELATIVE_PATH PELM_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PELM_PC_TO_PREFIX "${PELM_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelm3d.pc.in ${PROJECT_BINARY_DIR}/pelm3d.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelm3d.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_NAME libpelm3d)
set(CPACK_PACKAGE_VENDOR "Pelm3D")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Real-time 3D engine library with a flat C interface")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Pelm3D developers <pelm3d@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# The libraries it links come from dpkg-shlibdeps; the OpenGL driver and the default font
# ("Arial" is Liberation Sans) are opened at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-liberation")
include(CPack)
