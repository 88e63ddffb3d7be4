# Checks that no folder includes a header of a folder above it: each folder
# of the layer map (README, "Folders") may include only the folders listed
# for it here. Tests, benchmarks, fuzz targets and test drivers may also
# include the test harness (tests/).
#
#   cmake -DSOURCE_DIR=<checkout> -P tools/check_layers.cmake
#
# Prints every include that crosses the map upwards and fails when there is
# one.
cmake_minimum_required(VERSION 3.20)

set(below_keyedfile "")
set(below_records keyedfile)
set(below_platform "")
set(below_console platform records keyedfile)
set(below_posting records keyedfile)
set(below_startup console posting platform records keyedfile)
set(below_disburse startup console posting platform records keyedfile)
set(below_receipts startup console posting platform records keyedfile)
set(below_checkwrite disburse ${below_disburse})
set(below_paydesk checkwrite ${below_checkwrite})
set(below_cashdesk receipts ${below_receipts})
# The tools work on the data sets of both programs: suite positive-pay
# reads paydesk's checks file through check writing.
set(below_tools checkwrite ${below_checkwrite})
set(folders keyedfile records platform console posting startup disburse receipts checkwrite
            paydesk cashdesk tools)

set(crossings 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
       ${SOURCE_DIR}/${folder}/*.cc ${SOURCE_DIR}/${folder}/*.h)
  foreach(source IN LISTS sources)
    set(allowed ${below_${folder}} ${folder})
    if(source MATCHES "(_test\\.cc|_test\\.h|test_support|_driver\\.cc)$|/bench/|/fuzz/")
      list(APPEND allowed tests)
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included "${line}")
      if(NOT included IN_LIST allowed)
        message("${source}: ${line} (${folder} may include: ${allowed})")
        math(EXPR crossings "${crossings} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(crossings GREATER 0)
  message(FATAL_ERROR "${crossings} includes cross the layer map upwards")
endif()
