# The editor's tests. Window tests (suites named "*Window") show real menus, boxes and
# choosers on the shared display with its window manager; a menu closes when another window
# takes the focus, so they run one at a time and never beside a start of the program.
voicewell_discover_tests(${target} TEST_FILTER "-*Window.*" TEST_LIST editor_unit_tests)
voicewell_discover_tests(${target} TEST_FILTER "*Window.*" TEST_LIST editor_window_tests
    RESOURCE_LOCK voicewell_instance voicewell_display)
