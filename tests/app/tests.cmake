# The librarian's tests. Some start the built program, and every start of it takes the
# program's single-instance lock, so those run one at a time. Window tests (suites named
# "*Window") share the display and its window manager, so they too run one at a time.
add_dependencies(${target} Voicewell)
target_compile_definitions(${target} PRIVATE VOICEWELL_PROGRAM="$<TARGET_FILE:Voicewell>")

voicewell_discover_tests(${target} TEST_FILTER "-Program.*:*Window.*" TEST_LIST app_unit_tests)
voicewell_discover_tests(${target} TEST_FILTER "Program.*" TEST_LIST app_program_tests LOCKS voicewell_instance)
voicewell_discover_tests(${target} TEST_FILTER "*Window.*" TEST_LIST app_window_tests
    LOCKS voicewell_instance voicewell_display)
