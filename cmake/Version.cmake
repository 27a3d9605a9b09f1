# Writes the version given to project() into app/Version.h, for the about box, zorvane-cli
# --version and the Windows version resource. Sources include it as "app/Version.h".
math(EXPR ZORVANE_VERSION_MINOR "${PROJECT_VERSION_MINOR}")  # "02" is 2 in the resource's numbers
configure_file(${PROJECT_SOURCE_DIR}/app/Version.h.in
  ${PROJECT_BINARY_DIR}/generated/app/Version.h @ONLY)
include_directories(${PROJECT_BINARY_DIR}/generated)
