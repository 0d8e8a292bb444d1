# The system skills that come with the app, as resources under ":/assets/agent_skills/<name>/SKILL.md".
file(GLOB _agent_skill_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/assets/agent_skills/*/SKILL.md)
qt_add_resources(${KESTRUN_TARGET} agent_system_skills
  PREFIX "/"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${_agent_skill_files})
