# Writes OUTPUT, a C++ source defining kDemoDescription as the text of
# INPUT in a raw string literal. Run as: cmake -DINPUT=... -DOUTPUT=... -P
file(READ "${INPUT}" text)
set(delimiter "company_json")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string delimiter )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}"
  "// Generated from ${INPUT} at build time; do not edit.\n"
  "#include \"tools/suite/demo_description.h\"\n\n"
  "extern const char kDemoDescription[] = R\"${delimiter}(${text})${delimiter}\";\n")
