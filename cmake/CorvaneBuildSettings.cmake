# Build settings: the addresses of the hosted services this build talks to.
# Each is a cache variable, so a build is pointed at a deployment with -D...
# An empty value or "not-configured" reads as unset at run time.

set(HOMEPAGE_BASE_URL "not-configured" CACHE STRING "Product homepage base URL")
set(FRONTEND_URL "not-configured" CACHE STRING "Web frontend base URL")
set(GIT_API_BASE_URL "not-configured" CACHE STRING "Git server API base URL (ending in /api/v4)")
set(REMOTE_DEVELOPMENT_GATEWAY_LOCAL_PORT "3005" CACHE STRING "Local port of the remote-development gateway")
set(CORVANE_VSCODE_VSIX_URL "" CACHE STRING "Download URL of the editor extension package (optional)")
set(CORVANE_API_BASE_URL "not-configured" CACHE STRING "API backend base URL")
set(CORVANE_RETIRED_API_HOSTS "" CACHE STRING "Semicolon list of retired API host names")
set(CORVANE_CRASH_REPORTING_DSN "" CACHE STRING "Crash-reporting DSN (empty: crash reporting off)")
set(CORVANE_SUPPORT_EMAIL "not-configured" CACHE STRING "Support e-mail address")

set(CORVANE_BUILD_NUMBER "0" CACHE STRING "Build number shown after the version")

# corvane_c_string_literal(<out-var> <value>): the value as the inside of a C
# string literal, so that a value holding a double quote, a backslash or a
# line break still builds and reads back unchanged. Generated headers take
# their values through it.
function(corvane_c_string_literal out value)
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  string(REPLACE "\r" "\\r" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Sets <name>_LITERAL for each named variable.
macro(corvane_c_string_literals)
  foreach(_corvane_name IN ITEMS ${ARGN})
    corvane_c_string_literal(${_corvane_name}_LITERAL "${${_corvane_name}}")
  endforeach()
endmacro()
