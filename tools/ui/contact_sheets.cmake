# Lays out the main screens in each language and keeps one contact sheet per language:
#   cmake -DPREVIEW=pelvaro_ui_preview -DASSETS=dir -DWORK=dir -DSHEETS=dir
#         -DLANGUAGES=en|de|... -P contact_sheets.cmake
# The overlap check's findings are printed; they do not stop the sheets.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" LANGUAGES "${LANGUAGES}")
file(MAKE_DIRECTORY ${SHEETS})
foreach(lang ${LANGUAGES})
  file(MAKE_DIRECTORY ${WORK}/${lang})
  execute_process(COMMAND ${PREVIEW} ${ASSETS} ${WORK}/${lang} ${lang}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT EXISTS ${WORK}/${lang}/sheet.png)
    message(FATAL_ERROR "no contact sheet for ${lang}:\n${out}${err}")
  endif()
  file(COPY_FILE ${WORK}/${lang}/sheet.png ${SHEETS}/${lang}.png)
  message(STATUS "${SHEETS}/${lang}.png\n${out}")
endforeach()
