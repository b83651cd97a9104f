# The game in each shipped language: a new player's first screen, the language taken from
# the environment as gettext programs take it, and from --language.
get_property(shipped GLOBAL PROPERTY PELVARO_LANGUAGES)
# A locale name of each language, as a desktop's LANG would hold it.
set(locale_en en_GB)
set(locale_de de_DE)
set(locale_fr fr_FR)
set(locale_es es_ES)
set(locale_it it_IT)
set(locale_pt_BR pt_BR)
set(locale_pl pl_PL)
set(locale_ru ru_RU)
set(locale_vi vi_VN)
set(dir ${CMAKE_CURRENT_LIST_DIR}/language)
foreach(lang en ${shipped})
  if(NOT DEFINED locale_${lang})
    message(FATAL_ERROR "tests/game/tests.cmake: no locale name for the language ${lang}")
  endif()
  pelvaro_scenario(game.language.${lang}.environment
    DIR ${dir} ASSETS ${PELVARO_ASSET_DIR}
    SCRIPTS first_screen.script EXPECTED ${lang}_environment.expected
    OPTIONS "ENV=LANG=${locale_${lang}}.UTF-8" PNG=loading.png "PNG_ARGS=480 800")
  pelvaro_scenario(game.language.${lang}.flag
    DIR ${dir} ASSETS ${PELVARO_ASSET_DIR}
    SCRIPTS first_screen.script EXPECTED ${lang}_flag.expected
    OPTIONS "ARGS=--language ${lang}" "ENV=LANG=de_DE.UTF-8 LANGUAGE=fr")
endforeach()
# A locale of no language shipped, and a gettext list whose first language is not shipped.
pelvaro_scenario(game.language.unknown
  DIR ${dir} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS first_screen.script EXPECTED unknown.expected OPTIONS "ENV=LANG=xx")
pelvaro_scenario(game.language.list
  DIR ${dir} ASSETS ${PELVARO_ASSET_DIR}
  SCRIPTS first_screen.script EXPECTED list.expected
  OPTIONS "ENV=LANG=de_DE.UTF-8 LANGUAGE=ja:pt_BR:it")
