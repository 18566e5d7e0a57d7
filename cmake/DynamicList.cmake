# cmake -DNM=<nm> -DOUTPUT=<file> -P DynamicList.cmake <library>...
# Writes the dynamic list a program links with for the libraries it loads late: every
# symbol they leave undefined (the program's classes and functions they call) and every
# inline or template symbol they hold a copy of (static locals of inline functions among
# them), so that those bind to the program's own copy.
set(symbols)
math(EXPR last "${CMAKE_ARGC} - 1")
set(started FALSE)
foreach(i RANGE ${last})
  if(started)
    execute_process(COMMAND "${NM}" -D --format=posix "${CMAKE_ARGV${i}}"
                    OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${NM} could not read ${CMAKE_ARGV${i}}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
      # "<name> <type> [<value> <size>]"; a versioned name is another library's.
      if(line MATCHES "^([^ @]+) ([UVWuvw])( |$)")
        list(APPEND symbols "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  elseif(CMAKE_ARGV${i} MATCHES "DynamicList\\.cmake$")
    set(started TRUE)
  endif()
endforeach()
list(REMOVE_DUPLICATES symbols)
list(SORT symbols)
set(text "{\n")
foreach(symbol IN LISTS symbols)
  string(APPEND text "  \"${symbol}\";\n")
endforeach()
string(APPEND text "};\n")
# Written only when it changes, so that the program is not linked again for nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
