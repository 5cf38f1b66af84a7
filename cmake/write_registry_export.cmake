# Writes korva.reg beside the installed xeq/ directory: a registry export that
# names this installation top under the product key. "reg import korva.reg"
# registers it on Windows; on posix korva reads the file itself when
# KORVA_REGISTRY names it (or it is copied to /etc/korva/registry.reg).
get_filename_component(top "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(KORVA_INSTALL_WIN32)
  # A top installed from a Linux host for use under Wine is seen through the
  # drive Z:, which Wine maps to the root of the Unix file system.
  if(NOT CMAKE_HOST_WIN32 AND top MATCHES "^/")
    set(top "Z:${top}")
  endif()
  string(REPLACE "/" "\\" top "${top}")
  set(eol "\r\n")
else()
  set(eol "\n")
endif()
string(REPLACE "\\" "\\\\" escaped "${top}")
string(REPLACE "\"" "\\\"" escaped "${escaped}")
set(export_file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/korva.reg")
file(WRITE "${export_file}"
  "Windows Registry Editor Version 5.00${eol}${eol}"
  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]${eol}"
  "\"kortop\"=\"${escaped}\"${eol}")
message(STATUS "Registry export: ${export_file}")
