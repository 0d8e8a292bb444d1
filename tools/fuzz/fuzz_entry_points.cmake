# The fuzz entry points: every file in entry_points/ is one, named after the file. Shared by the libFuzzer
# build (tools/fuzz/CMakeLists.txt) and the parser tests, which replay each over its seed corpus.
file(GLOB _kestrun_fuzz_entry_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/entry_points/*.cpp)
set(KESTRUN_FUZZ_ENTRY_NAMES "")
foreach(_f IN LISTS _kestrun_fuzz_entry_files)
  get_filename_component(_name ${_f} NAME_WE)
  list(APPEND KESTRUN_FUZZ_ENTRY_NAMES ${_name})
endforeach()
set(KESTRUN_FUZZ_ENTRY_SOURCES ${_kestrun_fuzz_entry_files}
  ${CMAKE_CURRENT_LIST_DIR}/fuzz_entry_point.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_checks.cpp)
set(KESTRUN_FUZZ_INCLUDE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(KESTRUN_FUZZ_SEEDS_DIR ${CMAKE_CURRENT_LIST_DIR}/seeds)
