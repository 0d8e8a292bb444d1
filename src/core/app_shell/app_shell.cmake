# Application-log archives are ZIP files written through QuaZip.
find_package(QuaZip-Qt6 REQUIRED)
target_link_libraries(${KESTRUN_TARGET} PUBLIC QuaZip::QuaZip)

# The licence registry: the licence files of every shipped library, font and icon set (listed in
# licenses/manifest.txt), gathered at build time into one resource, ":/licenses/licenses.json".
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_licenses_manifest ${CMAKE_CURRENT_LIST_DIR}/licenses/manifest.txt)
set(_licenses_out ${CMAKE_CURRENT_BINARY_DIR}/generated/licenses)
add_custom_command(
  OUTPUT ${_licenses_out}/licenses.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_licenses_out}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_licenses.py ${_licenses_manifest}
          ${_licenses_out}/licenses.json ${CMAKE_SOURCE_DIR} ${KESTRUN_DUCKDB_DIR}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_licenses.py ${_licenses_manifest}
  COMMENT "Gathering the licences of the shipped components"
  VERBATIM)
set_source_files_properties(${_licenses_out}/licenses.json PROPERTIES GENERATED TRUE)
qt_add_resources(${KESTRUN_TARGET} kestrun_licenses
  PREFIX "/licenses"
  BASE ${_licenses_out}
  FILES ${_licenses_out}/licenses.json)
