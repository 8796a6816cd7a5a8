# The librarian's tests. Some start the built program, and every start of it takes the
# program's single-instance lock, so those run one at a time. Window tests (suites named
# "*Window") share the display and its window manager, so they too run one at a time.
add_dependencies(${target} Voicewell)
target_compile_definitions(${target} PRIVATE VOICEWELL_PROGRAM="$<TARGET_FILE:Voicewell>")

gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "-Program.*:*Window.*"
    TEST_LIST app_unit_tests
    PROPERTIES ENVIRONMENT "${VOICEWELL_TEST_ENV}" TIMEOUT 600)

gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "Program.*"
    TEST_LIST app_program_tests
    PROPERTIES ENVIRONMENT "${VOICEWELL_TEST_ENV}" TIMEOUT 600 RESOURCE_LOCK voicewell_instance)

gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "*Window.*"
    TEST_LIST app_window_tests
    PROPERTIES ENVIRONMENT "${VOICEWELL_TEST_ENV}" TIMEOUT 600 RESOURCE_LOCK "voicewell_instance;voicewell_display")
