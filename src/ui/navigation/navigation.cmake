# The sidebar shows the app's version: the project version of the build.
target_compile_definitions(${KESTRUN_TARGET} PRIVATE KESTRUN_APP_VERSION="${PROJECT_VERSION}")
