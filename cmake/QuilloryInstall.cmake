# What `cmake --install` puts where (each in the install component of the
# Debian package that carries it: packaging/CMakeLists.txt), so another C or C++ program can link the
# print manager (`pkg-config --libs pressmark`, or find_package(Quillory) and
# the target Quillory::pressmark):
#   bin/                 the quillory command line
#   lib/                 the print manager and the libraries it stands on, the
#                        renderer (libvellum.so) and the report builder (QYFormwork.so)
#   lib/quillory/        the plug-ins: printer drivers, the image decoder, the
#                        automation server, the renderer's spreadsheet reader
#                        and line breaking rules, the font lookup and the
#                        command line's own three
#   include/quillory/    the print manager's headers (#include "pressmark/pressmark.h"),
#                        the renderer's and the report builder's
#   lib/pkgconfig/       pressmark.pc
#   lib/cmake/Quillory/  the CMake package
#   share/man/man1/      quillory.1
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QY_PLUGIN_DIR ${CMAKE_INSTALL_LIBDIR}/quillory)

# The libraries another program links, and those they need at run time.
set(qy_public_libraries pressmark quillory-platform quillory-graphics conduit)
install(TARGETS ${qy_public_libraries} EXPORT QuilloryTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libquillory
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillory)
target_include_directories(pressmark INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quillory>)

# Libraries the command line links besides the print manager's, and the
# report builder an application loads or links.
foreach(library quillory-com vellum formwork)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libquillory)
  endif()
endforeach()

# Plug-ins, loaded by name at run time: every registered driver, the image
# decoder, the automation server, the renderer's spreadsheet reader and line
# breaking rules, and the font lookup.
get_property(qy_plugins GLOBAL PROPERTY QY_DRIVER_TARGETS)
foreach(plugin ${qy_plugins} imgdecmp PressmarkAuto vellum-sheets vellum-line-breaks quillory-fontconfig)
  if(TARGET ${plugin})
    install(TARGETS ${plugin} LIBRARY DESTINATION ${QY_PLUGIN_DIR} COMPONENT libquillory)
  endif()
endforeach()

if(TARGET quillory)
  install(TARGETS quillory RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT quillory)
  # The command line's own plug-ins: the commands a print does not load, the
  # PDF reader a print loads for a PDF, and the file-type database it loads
  # for a file its own checks cannot place.
  install(TARGETS quillory-commands quillory-pdf quillory-media-types LIBRARY DESTINATION ${QY_PLUGIN_DIR}
          COMPONENT quillory)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/doc/quillory.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT quillory)

# The print manager's interface and the headers it includes, under their
# paths in the source tree.
foreach(header
    pressmark/pressmark.h
    drivers/common/driver_contract.h
    platform/export.h
    platform/types.h
    platform/graphics/bitmap.h
    platform/string_list.h
    interfaces/vellum.h
    formwork/formwork.h)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quillory/${folder}
          COMPONENT libquillory-dev)
endforeach()

install(EXPORT QuilloryTargets NAMESPACE Quillory:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillory
        COMPONENT libquillory-dev)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QuilloryConfig.cmake.in
  ${CMAKE_BINARY_DIR}/QuilloryConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillory)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuilloryConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuilloryConfig.cmake ${CMAKE_BINARY_DIR}/QuilloryConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Quillory COMPONENT libquillory-dev)

# pressmark.pc with paths relative to where it is installed, so a tree
# installed under any prefix is found through PKG_CONFIG_PATH.
file(RELATIVE_PATH QY_PKGCONFIG_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${PROJECT_SOURCE_DIR}/cmake/pressmark.pc.in ${CMAKE_BINARY_DIR}/pressmark.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/pressmark.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT libquillory-dev)

