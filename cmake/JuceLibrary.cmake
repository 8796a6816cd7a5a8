# Compiles the JUCE modules once into one static library, VoicewellJuce, whose
# include paths and definitions reach whatever links it.

if(NOT COMMAND juce_add_module)
    find_package(JUCE CONFIG REQUIRED)
endif()

find_package(PkgConfig REQUIRED)
# Debian's JUCE uses the system's codecs and image libraries.
pkg_check_modules(VOICEWELL_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)

add_library(VoicewellJuce STATIC)

target_link_libraries(VoicewellJuce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
        juce::juce_dsp
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::VOICEWELL_CODECS)

target_compile_definitions(VoicewellJuce
    PUBLIC
        JUCE_USE_CURL=0
        JUCE_WEB_BROWSER=0
        JUCE_PLUGINHOST_VST=0
        JUCE_PLUGINHOST_VST3=0
        JUCE_PLUGINHOST_AU=0
        JUCE_PLUGINHOST_LADSPA=0
        JUCE_PLUGINHOST_LV2=0
        JUCE_DEBUG_XERRORS=0
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_JACK=1
        JUCE_JACK_CLIENT_NAME="Voicewell"
        JUCE_ALSA=1
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JUCE_MODAL_LOOPS_PERMITTED=0
    INTERFACE
        $<TARGET_PROPERTY:VoicewellJuce,COMPILE_DEFINITIONS>)

target_include_directories(VoicewellJuce
    INTERFACE $<TARGET_PROPERTY:VoicewellJuce,INCLUDE_DIRECTORIES>)

set_target_properties(VoicewellJuce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VISIBILITY_INLINES_HIDDEN ON
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden)

if(VOICEWELL_SANITIZE)
    # The framework's GIF decoder reads two bytes before its buffer on its first block
    # (the dragging-hand cursor is such a GIF); the bytes are overwritten unused.
    get_target_property(VOICEWELL_JUCE_GRAPHICS juce::juce_graphics INTERFACE_SOURCES)
    foreach(source IN LISTS VOICEWELL_JUCE_GRAPHICS)
        if(source MATCHES "juce_graphics\\.cpp$")
            set_source_files_properties(${source} PROPERTIES COMPILE_OPTIONS -fno-sanitize=bounds)
        endif()
    endforeach()
endif()
