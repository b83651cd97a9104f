# The overlap check of the screens in one language against English's:
#   cmake -DPREVIEW=pelvaro_ui_preview -DASSETS=dir -DWORK=dir -DLANG=de [-DENGLISH=file]
#     -P check_layout.cmake
# Fails on a finding the English screens do not have: one the language's words brought.
# The English findings are the same for every language, so the tests lay the English screens
# out once: -DLANG=en writes its findings to -DENGLISH=file, which each language's run then
# reads (a fixture runs the English first). Without -DENGLISH a run lays them out itself.
cmake_minimum_required(VERSION 3.25)
function(findings lang out)
  # A folder of its own: the tests of the languages run side by side.
  file(MAKE_DIRECTORY ${WORK}/${LANG}/${lang})
  execute_process(COMMAND ${PREVIEW} ${ASSETS} ${WORK}/${LANG}/${lang} ${lang}
    OUTPUT_VARIABLE text ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc MATCHES "^[01]$")
    message(FATAL_ERROR "the preview in ${lang} failed (${rc}):\n${text}${err}")
  endif()
  string(REPLACE "\n" ";" lines "${text}")
  list(FILTER lines EXCLUDE REGEX "layout problem\\(s\\)$|^$")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
if(LANG STREQUAL "en" AND DEFINED ENGLISH)
  findings(en english)
  list(JOIN english "\n" text)
  file(WRITE ${ENGLISH} "${text}\n")
  return()
endif()
if(DEFINED ENGLISH)
  if(NOT EXISTS ${ENGLISH})
    message(FATAL_ERROR "no English findings in ${ENGLISH}: run the test assets.layout.en first")
  endif()
  file(STRINGS ${ENGLISH} english)
else()
  findings(en english)
endif()
findings(${LANG} local)
list(REMOVE_ITEM local ${english})
if(local)
  list(JOIN local "\n  " text)
  message(FATAL_ERROR "${LANG}: the screens have problems the English ones do not:\n  ${text}")
endif()
