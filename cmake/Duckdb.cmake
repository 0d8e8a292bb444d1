# DuckDB's C library, unpacked from its npm packages by scripts/install-deps.
set(KESTRUN_DUCKDB_DIR "${CMAKE_SOURCE_DIR}/.deps/duckdb" CACHE PATH "DuckDB include/ and lib/")
if(NOT EXISTS "${KESTRUN_DUCKDB_DIR}/include/duckdb.h")
  message(FATAL_ERROR "DuckDB not found in ${KESTRUN_DUCKDB_DIR}: run scripts/install-deps")
endif()
add_library(duckdb SHARED IMPORTED GLOBAL)
set_target_properties(duckdb PROPERTIES
  IMPORTED_LOCATION "${KESTRUN_DUCKDB_DIR}/lib/libduckdb.so"
  IMPORTED_NO_SONAME ON
  INTERFACE_INCLUDE_DIRECTORIES "${KESTRUN_DUCKDB_DIR}/include")
