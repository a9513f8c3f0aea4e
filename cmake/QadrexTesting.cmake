# qadrex_add_test(<name> LABEL <area> SOURCES <files...> LIBS <targets...> [SLOW] [TIMEOUT <s>])
# Builds one GoogleTest executable, registers it with CTest under the folder label and runs it
# offscreen with a fixed locale, so GUI tests behave the same on every machine. Settings go to a
# folder of the build tree, never to the user's own.
function(qadrex_add_test name)
    cmake_parse_arguments(T "SLOW" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    set(labels ${T_LABEL})
    if(T_SLOW)
        list(APPEND labels slow)
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LC_ALL=C.UTF-8;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config;QADREX_SOURCE_DIR=${PROJECT_SOURCE_DIR};QADREX_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()
