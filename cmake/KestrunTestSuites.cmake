# Read by ctest before a run (see kestrun_add_test_suites in tests/CMakeLists.txt): lists the test program's
# cases and declares one ctest test per GoogleTest suite, "<area>.<Suite>", running `--gtest_filter=<Suite>.*`.
# A process per suite rather than per case: starting a test program (Qt, the offscreen platform, the run's
# folders) costs about as much as most cases, so a run pays it a few hundred times instead of thousands.
# A suite of more than KESTRUN_SUITE_CHUNK cases is split into "<area>.<Suite>.<n>" parts that run side by
# side. GoogleTest names each failing case in the output that --output-on-failure shows.
function(kestrun_write_suite_tests cmake exe prefix out_file timeout chunk workdir env)
  execute_process(
    COMMAND "${cmake}" -E env ${env} "${exe}" --gtest_list_tests
    WORKING_DIRECTORY "${workdir}"
    TIMEOUT 120
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${exe} failed (${result}):\n${listing}\n${errors}")
  endif()

  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    # A suite line ends with '.', possibly followed by "  # TypeParam = ..."; a case line is indented.
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line STREQUAL "")
      continue()
    endif()
    if(line MATCHES "^  ([^ ]+)$")
      set(case "${CMAKE_MATCH_1}")
      if(suite STREQUAL "" OR case MATCHES "^DISABLED_" OR suite MATCHES "^DISABLED_|/DISABLED_")
        continue()
      endif()
      list(APPEND cases_${suite_key} "${case}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" suite_key)
      list(APPEND suites "${suite}")
      set(cases_${suite_key} "")
    endif()
  endforeach()

  set(content "")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" suite_key)
    set(cases ${cases_${suite_key}})
    list(LENGTH cases count)
    if(count EQUAL 0)
      continue()
    endif()
    if(count LESS_EQUAL chunk)
      set(filters "${suite}.*")
      set(names "${prefix}${suite}")
      set(costs ${count})
    else()
      # Explicit case lists, so each part runs its own cases and a case added later lands in one part.
      set(filters "")
      set(names "")
      set(costs "")
      math(EXPR parts "(${count} + ${chunk} - 1) / ${chunk}")
      math(EXPR last "${parts} - 1")
      foreach(part RANGE ${last})
        set(filter "")
        set(n 0)
        set(i ${part})
        while(i LESS count)
          list(GET cases ${i} case)
          string(APPEND filter ":${suite}.${case}")
          math(EXPR i "${i} + ${parts}")
          math(EXPR n "${n} + 1")
        endwhile()
        string(SUBSTRING "${filter}" 1 -1 filter)
        math(EXPR number "${part} + 1")
        list(APPEND filters "${filter}")
        list(APPEND names "${prefix}${suite}.${number}")
        list(APPEND costs ${n})
      endforeach()
    endif()
    foreach(name filter cost IN ZIP_LISTS names filters costs)
      string(APPEND content
        "add_test([==[${name}]==] [==[${exe}]==] [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties([==[${name}]==] PROPERTIES ENVIRONMENT [==[${env}]==] TIMEOUT ${timeout}"
        " COST ${cost} WORKING_DIRECTORY [==[${workdir}]==])\n")
    endforeach()
  endforeach()
  if(content STREQUAL "")
    string(APPEND content "add_test([==[${prefix}NO_TESTS]==] [==[${exe}]==] --gtest_filter=-*)\n")
  endif()
  file(WRITE "${out_file}" "${content}")
endfunction()
