# Table definitions -> C++ (layouts of every version, row records of the current one).
file(GLOB _kestrun_schema_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.schema)
set(_kestrun_schema_out ${CMAKE_BINARY_DIR}/src/core/generated/core/data/database/generated)
set(_kestrun_schema_outputs ${_kestrun_schema_out}/schema_data.h ${_kestrun_schema_out}/schema_data.cpp
  ${_kestrun_schema_out}/table_forward.h ${_kestrun_schema_out}/database_accessors.inc)
foreach(_f IN LISTS _kestrun_schema_files)
  get_filename_component(_group ${_f} NAME_WE)
  if(NOT _group STREQUAL "versions")
    list(APPEND _kestrun_schema_outputs ${_kestrun_schema_out}/${_group}_tables.h ${_kestrun_schema_out}/${_group}_tables.cpp)
  endif()
endforeach()
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${_kestrun_schema_outputs}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/generate_schema.py --out ${_kestrun_schema_out} ${_kestrun_schema_files}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/generate_schema.py ${_kestrun_schema_files}
  COMMENT "Generating the relational schema"
  VERBATIM)
target_sources(${KESTRUN_TARGET} PRIVATE ${_kestrun_schema_outputs})
