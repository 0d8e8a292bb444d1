# Each library takes every source below its folder, so areas grow without touching shared files.
# An area that generates code adds a `<name>.cmake` beside its sources; it is included here.
function(kestrun_collect_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

macro(kestrun_include_area_cmake target dir)
  file(GLOB_RECURSE _area_cmake CONFIGURE_DEPENDS "${dir}/*.cmake")
  foreach(_f IN LISTS _area_cmake)
    set(KESTRUN_TARGET ${target})
    include(${_f})
  endforeach()
endmacro()
