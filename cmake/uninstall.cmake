# Removes what `cmake --install` put in place, as its manifest lists it:
#   cmake --build build/native --target uninstall
set(manifest "${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing installed from this build: ${manifest} is not there")
endif()
file(STRINGS "${manifest}" installed)
foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()
