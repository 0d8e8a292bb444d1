# The FIT profile lives once as data (tools/fit_profile/*.csv) and becomes C++ at build time:
# descriptor tables spread over several units, one header per message class, the factory and the
# profile enumerations.
set(_fit_data_dir ${CMAKE_SOURCE_DIR}/tools/fit_profile)
set(_fit_gen_root ${CMAKE_CURRENT_BINARY_DIR}/generated)
set(_fit_gen_dir ${_fit_gen_root}/core/features/training/fit/profile)
set(_fit_spec_units 4)
set(_fit_outputs
  ${_fit_gen_dir}/fit_profile_specs.h
  ${_fit_gen_dir}/fit_messages.h
  ${_fit_gen_dir}/fit_types.h
  ${_fit_gen_dir}/fit_types.cpp
  ${_fit_gen_dir}/message_factory.cpp)
math(EXPR _fit_last "${_fit_spec_units} - 1")
foreach(_i RANGE ${_fit_last})
  list(APPEND _fit_outputs ${_fit_gen_dir}/fit_profile_specs_${_i}.cpp)
endforeach()
file(GLOB _fit_data_files CONFIGURE_DEPENDS ${_fit_data_dir}/*.csv)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${_fit_outputs} ${_fit_gen_dir}/generated.stamp
  COMMAND Python3::Interpreter ${_fit_data_dir}/generate_fit_profile.py ${_fit_data_dir} ${_fit_gen_root} ${_fit_spec_units}
  COMMAND ${CMAKE_COMMAND} -E touch ${_fit_gen_dir}/generated.stamp
  DEPENDS ${_fit_data_dir}/generate_fit_profile.py ${_fit_data_files}
  COMMENT "Generating the FIT profile"
  VERBATIM)
target_sources(${KESTRUN_TARGET} PRIVATE ${_fit_outputs})
