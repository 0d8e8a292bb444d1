# simdjson is read by one source only: its definition stays on that file (compiled on its own), so adding
# it changed no other compile command.
find_path(KESTRUN_SIMDJSON_INCLUDE simdjson.h REQUIRED)
find_library(KESTRUN_SIMDJSON_LIBRARY simdjson REQUIRED)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/json_parse.cpp TARGET_DIRECTORY ${KESTRUN_TARGET}
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON COMPILE_DEFINITIONS "SIMDJSON_THREADS_ENABLED=1")
target_link_libraries(${KESTRUN_TARGET} PRIVATE ${KESTRUN_SIMDJSON_LIBRARY})
