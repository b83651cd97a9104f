# The JNI host bridge against a real JVM (the JDK's javac and libjvm).
if(PELVARO_JNI AND TARGET pelvaro_jni)
  find_package(JNI REQUIRED)
  # javac from the same JDK as the JNI headers and libjvm, so the class files
  # load in that JVM.
  get_filename_component(PELVARO_JDK_HOME "${JAVA_INCLUDE_PATH}" DIRECTORY)
  find_program(PELVARO_JAVAC javac HINTS "${PELVARO_JDK_HOME}/bin" NO_DEFAULT_PATH)
  if(NOT PELVARO_JAVAC)
    find_program(PELVARO_JAVAC javac REQUIRED)
  endif()

  set(JNI_TEST_JAVA ${CMAKE_CURRENT_LIST_DIR}/org/tavik/lib/TAVIKJniHelper.java)
  set(JNI_TEST_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/jni_classes)
  set(JNI_TEST_STAMP ${JNI_TEST_CLASSES}/org/tavik/lib/TAVIKJniHelper.class)
  add_custom_command(OUTPUT ${JNI_TEST_STAMP}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${JNI_TEST_CLASSES}
    COMMAND ${PELVARO_JAVAC} -Xlint:all -Werror -d ${JNI_TEST_CLASSES} ${JNI_TEST_JAVA}
    DEPENDS ${JNI_TEST_JAVA}
    COMMENT "Compiling the test host bridge class")
  add_custom_target(jni_test_classes DEPENDS ${JNI_TEST_STAMP})

  add_executable(jni_host_test ${CMAKE_CURRENT_LIST_DIR}/jni_host_test.cpp)
  add_dependencies(jni_host_test jni_test_classes)
  target_include_directories(jni_host_test PRIVATE ${PROJECT_SOURCE_DIR} ${JNI_INCLUDE_DIRS})
  # Only the shared library: the engine and game inside it must be the ones
  # the JVM-loaded library uses.
  target_link_libraries(jni_host_test PRIVATE pelvaro_jni ${JAVA_JVM_LIBRARY}
    nlohmann_json::nlohmann_json GTest::gtest)
  target_compile_definitions(jni_host_test PRIVATE
    PELVARO_JNI_CLASSES="${JNI_TEST_CLASSES}"
    PELVARO_JNI_LIBRARY="$<TARGET_FILE:pelvaro_jni>")
  add_test(NAME jni_host_test COMMAND jni_host_test)
  # The JVM handles SIGSEGV itself and keeps memory to the end of the process.
  # -Xcheck:jni reports misuse it can survive as warnings: those fail the test too.
  set_tests_properties(jni_host_test PROPERTIES LABELS jni TIMEOUT 120
    FAIL_REGULAR_EXPRESSION "WARNING in native method|FATAL ERROR"
    ENVIRONMENT "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")

  # The library as the phone's host loads it: by path, with nothing of the game
  # linked into the test. (Not in the tsan build, which runs only the tests that
  # use threads.)
  if(PELVARO_TSAN)
    return()
  endif()
  add_executable(phone_entry_test ${CMAKE_CURRENT_LIST_DIR}/phone_entry_test.cpp)
  add_dependencies(phone_entry_test pelvaro_jni pelvaro_assets)
  target_link_libraries(phone_entry_test PRIVATE GTest::gtest GTest::gtest_main ${CMAKE_DL_LIBS})
  target_compile_definitions(phone_entry_test PRIVATE
    PELVARO_JNI_LIBRARY="$<TARGET_FILE:pelvaro_jni>"
    PELVARO_ASSET_DIR="${PELVARO_ASSET_DIR}")
  pelvaro_test_suites(phone_entry_test PROPERTIES LABELS jni)
endif()
