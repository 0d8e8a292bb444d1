# English and Finnish texts: one CSV in the source tree, turned into C++ at build time.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_l10n_csv ${CMAKE_CURRENT_LIST_DIR}/app_localizations.csv)
set(_l10n_out ${CMAKE_CURRENT_BINARY_DIR}/generated/core/l10n)
add_custom_command(
  OUTPUT ${_l10n_out}/text_key.h ${_l10n_out}/text_table.cpp
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/gen_l10n.py ${_l10n_csv} ${_l10n_out}
  DEPENDS ${_l10n_csv} ${CMAKE_SOURCE_DIR}/tools/gen_l10n.py
  COMMENT "Generating the English and Finnish text tables"
  VERBATIM)
target_sources(${KESTRUN_TARGET} PRIVATE ${_l10n_out}/text_key.h ${_l10n_out}/text_table.cpp)
