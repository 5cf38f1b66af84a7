# Writes korva.reg beside the installed xeq/ directory: a registry export that
# names this installation top under the product key.
set(top "${CMAKE_INSTALL_PREFIX}")
if(KORVA_INSTALL_WIN32)
  string(REPLACE "/" "\\" top "${top}")
endif()
string(REPLACE "\\" "\\\\" escaped "${top}")
file(WRITE "${CMAKE_INSTALL_PREFIX}/korva.reg"
  "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n\"kortop\"=\"${escaped}\"\n")
message(STATUS "Registry export: ${CMAKE_INSTALL_PREFIX}/korva.reg")
