# The tsan preset: only the tests whose code runs on more than one thread, built
# with ThreadSanitizer. The host's purchase results and coin grants cross from
# the host's threads to the main loop; the harness runs the host alongside the
# frames; the JNI host calls in from Java threads.
set(THREAD_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/engine/harness_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/desktop_host_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/eg_scene_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/purchase_stress_test.cpp)
add_executable(thread_tests ${THREAD_TEST_SOURCES})
pelvaro_unity_tests(thread_tests)
target_link_libraries(thread_tests PRIVATE pelvaro_shell pelvaro_engine_runner
  SDL2_image::SDL2_image GTest::gtest GTest::gtest_main)
target_compile_definitions(thread_tests PRIVATE
  PELVARO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
  PELVARO_ASSET_DIR="${PELVARO_ASSET_DIR}")
pelvaro_test_suites(thread_tests PREFIX tsan. PROPERTIES LABELS tsan)

add_custom_target(thread_test_targets DEPENDS thread_tests)
if(PELVARO_JNI)
  include(${CMAKE_CURRENT_SOURCE_DIR}/jni/tests.cmake)
  if(TARGET jni_host_test)
    add_dependencies(thread_test_targets jni_host_test)
  endif()
endif()
