# Run as a script (cmake -DDESCRIPTOR_IN=... -DDESCRIPTOR_OUT=... -DPACKAGE_DIR=... -P this file):
# copies a project descriptor and gives each VeZedProject entry whose package file lies in
# PACKAGE_DIR (found by the file name of its PackageUrl) a Sha256 attribute with the package's
# SHA-256 in lowercase hex, binding the entry to those bytes once the descriptor is signed.
# Entries whose package is not there (an older release published elsewhere) and entries that
# already carry a digest stay as they are.
foreach(variable DESCRIPTOR_IN DESCRIPTOR_OUT PACKAGE_DIR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "DescriptorPackageDigests.cmake needs ${variable}")
  endif()
endforeach()

file(READ ${DESCRIPTOR_IN} descriptor)
string(REGEX MATCHALL "<VeZedProject[ \t\r\n][^>]*>" entries "${descriptor}")
foreach(entry IN LISTS entries)
  if(entry MATCHES "[ \t\r\n]Sha256=")
    continue()
  endif()
  if(NOT entry MATCHES "PackageUrl=\"([^\"]*)\"")
    continue()
  endif()
  set(packageUrl "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "[?#].*$" "" packagePath "${packageUrl}")
  get_filename_component(packageName "${packagePath}" NAME)
  if(packageName STREQUAL "" OR NOT EXISTS "${PACKAGE_DIR}/${packageName}")
    continue()
  endif()
  file(SHA256 "${PACKAGE_DIR}/${packageName}" digest)
  string(REPLACE "PackageUrl=\"${packageUrl}\"" "PackageUrl=\"${packageUrl}\" Sha256=\"${digest}\"" bound "${entry}")
  string(REPLACE "${entry}" "${bound}" descriptor "${descriptor}")
endforeach()
file(WRITE ${DESCRIPTOR_OUT} "${descriptor}")
