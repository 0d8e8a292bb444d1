# Texts that come with the agent core: the built-in prompt modules and tool definitions, compiled into the
# library as Qt resources under ":/local_agent_core/".
file(GLOB _agent_prompt_texts CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/prompts/texts/*.md)
qt_add_resources(${KESTRUN_TARGET} local_agent_core_texts
  PREFIX "/local_agent_core"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${CMAKE_CURRENT_LIST_DIR}/tools/tool_definitions.json ${_agent_prompt_texts})
