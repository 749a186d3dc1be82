# The version has one source, the project's version above; a build from a git checkout adds the
# checkout's description to what --version prints. The description is taken at every build (not
# only at configure time), and the generated file is rewritten only when it changes, so a new
# commit rebuilds one small file.
set(FENNICK_BUILD_INFO ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
add_custom_target(fennick_build_info
  BYPRODUCTS ${FENNICK_BUILD_INFO}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DOUT=${FENNICK_BUILD_INFO}
          -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/cmake/describe.cmake
  COMMENT "Taking the version's description"
  VERBATIM)
