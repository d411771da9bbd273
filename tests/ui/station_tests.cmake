# ZentrikFwStation under Wine against several simulated adapters on Wine COM
# ports (with-adapter-sims), one group of cases per set of fresh adapters.
add_executable(ui_station_test station_test.cpp station_steps.cpp list_view_rows.cpp
    window_driver.cpp dialog_steps.cpp)
target_link_libraries(ui_station_test PRIVATE zentrik_test_support comctl32 advapi32)
add_dependencies(ui_station_test ZentrikFwStation)

# station_add_test(NAME FILTER -- COMNAME [SIM ARGS...] [-- COMNAME [SIM ARGS...]]...)
function(station_add_test name filter)
    set(ports)
    foreach(arg ${ARGN})
        if(arg MATCHES "^COM[0-9]+$")
            list(APPEND ports zentrik-sim-${arg})
        endif()
    endforeach()
    add_test(NAME ${name} COMMAND ${desktop} ${CMAKE_SOURCE_DIR}/tests/cli/with-adapter-sims
        ${ZENTRIK_NATIVE_BIN}/zentrik-adapter-sim $<TARGET_FILE:ui_station_test>
        --gtest_filter=${filter} ${ARGN})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
        RESOURCE_LOCK "zentrik-ui-prefix;${ports}")
endfunction()

station_add_test(ui_station_three_test
    "StationTest.ThreeAdapters*:StationTest.AFile*:StationTest.AWiFi*"
    -- COM11 --model BXQ3312 -- COM12 --model BXQ3311
    -- COM13 --model BXQ3312 --fault "VTBL#11:garbage/all"
    -- tcp --model BXQ3312)
station_add_test(ui_station_stop_test "StationTest.Stop*"
    -- COM11 --model BXQ3312 --fault "VTBL:delay=500/all"
    -- COM12 --model BXQ3312 --fault "VTBL:delay=500/all"
    -- COM13 --model BXQ3312 --fault "VTBL:delay=500/all")
station_add_test(ui_station_close_test "StationTest.Closing*"
    -- COM11 --model BXQ3312 --fault "VTBL:delay=500/all"
    -- COM12 --model BXQ3312 --fault "VTBL:delay=500/all"
    -- COM13 --model BXQ3312 --fault "VTBL:delay=500/all")
station_add_test(ui_station_auto_test "StationTest.Auto*"
    -- COM14 --model BXQ3312
    -- COM15 --model BXQ3312 --fault "VTBL:delay=1000/all")

# Pictures for docs/ and the time of a run through the window
# (scripts/station-screenshots.sh, bench/station_bench.sh).
add_executable(ui-station-run station_run.cpp station_steps.cpp list_view_rows.cpp
    window_driver.cpp dialog_steps.cpp screen_capture.cpp)
target_link_libraries(ui-station-run PRIVATE zentrik_sim zentrik_engine gdi32 comctl32 advapi32)
target_include_directories(ui-station-run PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_link_options(ui-station-run PRIVATE -municode)
add_dependencies(ui-station-run ZentrikFwStation)
