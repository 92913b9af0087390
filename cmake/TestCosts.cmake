# Read by ctest after the test programs' discovered tests (see
# tests/CMakeLists.txt): gives the long tests a cost, about their seconds on
# a two-core machine, so that a run with no timings of its own yet (a clean
# clone) starts them first, longest first, and the short ones fill in
# around them instead of a long one running alone at the end.
# VELMOR_TEST_PROGRAMS names the programs; ctest lists each one's tests in
# <program>_TESTS.
set(velmor_test_costs
  "^WindowE2E\\."                                              60
  "^Layouts/WindowView\\."                                     50
  "^KitBattlefields\\.TerrainObjectsKeepTheirOwnColoursOnEveryField$" 45
  "^TwoPlayerE2E\\."                                           40
  "^Lockstep\\."                                               40
  "^Layouts/WindowDusk\\."                                     35)
foreach(program IN LISTS VELMOR_TEST_PROGRAMS)
  foreach(test IN LISTS ${program}_TESTS)
    set(rest ${velmor_test_costs})
    while(rest)
      list(POP_FRONT rest pattern cost)
      if(test MATCHES "${pattern}")
        set_tests_properties(${test} PROPERTIES COST ${cost})
        break()
      endif()
    endwhile()
  endforeach()
endforeach()
