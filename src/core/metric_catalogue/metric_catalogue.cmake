# The queryable-metric catalogue: two CSV tables in the source tree, turned into C++ at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_catalogue_sets ${CMAKE_CURRENT_LIST_DIR}/metric_integration_sets.csv)
set(_catalogue_metrics ${CMAKE_CURRENT_LIST_DIR}/metric_catalogue.csv)
set(_catalogue_out ${CMAKE_CURRENT_BINARY_DIR}/generated/core/metric_catalogue/metric_catalogue_table.cpp)
add_custom_command(
  OUTPUT ${_catalogue_out}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_metric_catalogue.py ${_catalogue_sets}
          ${_catalogue_metrics} ${_catalogue_out}
  DEPENDS ${_catalogue_sets} ${_catalogue_metrics} ${CMAKE_SOURCE_DIR}/tools/gen_metric_catalogue.py
  COMMENT "Generating the queryable-metric catalogue"
  VERBATIM)
target_sources(${KESTRUN_TARGET} PRIVATE ${_catalogue_out})
