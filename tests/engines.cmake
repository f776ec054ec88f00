# The tests' private PostgreSQL server, as the CTest fixture "pgserver": a setup test starts it
# (tests/server/pgserver.sh) and records it in VELMORA_TEST_SERVER_FOLDER/server.env, a cleanup
# test stops it and removes its folder whatever happened. If it cannot start, the tests that
# require it do not run and ctest fails. Both carry the label "server", so that
# `ctest -LE server` runs without a server.
set(VELMORA_TEST_SERVER_FOLDER ${CMAKE_BINARY_DIR}/pgserver)
set(pgserver_script ${CMAKE_CURRENT_LIST_DIR}/server/pgserver.sh)
add_test(NAME TestServer.Start COMMAND ${pgserver_script} start ${VELMORA_TEST_SERVER_FOLDER})
add_test(NAME TestServer.Stop COMMAND ${pgserver_script} stop ${VELMORA_TEST_SERVER_FOLDER})
set_tests_properties(TestServer.Start PROPERTIES FIXTURES_SETUP pgserver LABELS server TIMEOUT 120)
set_tests_properties(TestServer.Stop PROPERTIES FIXTURES_CLEANUP pgserver LABELS server TIMEOUT 60)

# velmora_discover_engine_tests(target [gtest_discover_tests options])
# Discovers a gtest target whose database tests run on both engines (see support/engines.h):
# the tests whose full names end in "PostgreSQL" need the server, so they get the label
# "server" and require the fixture; the others get neither. Pass no LABELS in PROPERTIES.
# The engine is already in the name, so the parameter is not repeated in it.
function(velmora_discover_engine_tests target)
  gtest_discover_tests(${target} ${ARGN} NO_PRETTY_VALUES TEST_FILTER "-*PostgreSQL")
  cmake_parse_arguments(arg "" "" "PROPERTIES" ${ARGN})
  gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS} NO_PRETTY_VALUES TEST_FILTER "*PostgreSQL"
    PROPERTIES ${arg_PROPERTIES} LABELS server FIXTURES_REQUIRED pgserver)
endfunction()
