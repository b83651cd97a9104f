# Gathers one fuzz target's seeds into OUT:
#   cmake -DKIND=fonts|pictures|decoder|scripts|lines|settings|replays -DOUT=dir -DASSETS=dir
#         -DSOURCE=dir -DSETTINGS_SEED=exe -P seed_corpus.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})

function(copy_all)
  foreach(f ${ARGN})
    get_filename_component(name ${f} NAME)
    file(COPY_FILE ${f} ${OUT}/${name} ONLY_IF_DIFFERENT)
  endforeach()
endfunction()

file(GLOB_RECURSE scripts ${SOURCE}/tests/*.script)
if(KIND STREQUAL "fonts")
  file(GLOB_RECURSE fonts ${ASSETS}/*.fnt ${SOURCE}/tests/data/*.fnt)
  copy_all(${fonts})
elseif(KIND STREQUAL "pictures")
  # The small pictures: the large backgrounds make every mutation slow and
  # teach the fuzzer nothing the small ones do not.
  file(GLOB_RECURSE pictures ${ASSETS}/*.png ${ASSETS}/*.jpg ${SOURCE}/tests/data/*.png
    ${SOURCE}/tests/data/*.jpg)
  set(small)
  foreach(p ${pictures})
    file(SIZE ${p} bytes)
    if(bytes LESS 16384)
      list(APPEND small ${p})
    endif()
  endforeach()
  copy_all(${small})
elseif(KIND STREQUAL "decoder")
  # Two small PNGs and a small JPEG of the content: the target mends the
  # checksums of whatever the fuzzer makes of them.
  copy_all(${ASSETS}/HP_root.png ${ASSETS}/Ku1_bullet1.png ${ASSETS}/bloodBar_smallMonster1.jpg)
elseif(KIND STREQUAL "scripts")
  copy_all(${scripts})
elseif(KIND STREQUAL "lines")
  # Every distinct line of the test scripts, one file each.
  set(seen)
  set(n 0)
  foreach(s ${scripts})
    file(STRINGS ${s} lines)
    foreach(line ${lines})
      string(MD5 key "${line}")
      if(NOT key IN_LIST seen)
        list(APPEND seen ${key})
        file(WRITE ${OUT}/${key} "${line}")
      endif()
    endforeach()
  endforeach()
elseif(KIND STREQUAL "settings")
  execute_process(COMMAND ${SETTINGS_SEED} ${OUT}/settings.sqlite3 RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "could not write the settings seed")
  endif()
  file(WRITE ${OUT}/not-a-database "this is not a database, it is a note\n")
elseif(KIND STREQUAL "replays")
  # The recorded replays' starts, whole replays cut to a size the fuzzer
  # mutates quickly, each closed with its end line.
  file(GLOB replays ${SOURCE}/tests/replays/*.replay)
  foreach(r ${replays})
    get_filename_component(name ${r} NAME)
    file(READ ${r} text LIMIT 6000)
    string(FIND "${text}" "\n" last REVERSE)
    string(SUBSTRING "${text}" 0 ${last} text)
    file(WRITE ${OUT}/${name} "${text}\nend\n")
  endforeach()
  file(WRITE ${OUT}/tiny.replay "replay 1 pelvaro 0.1.0 start HomeScene:1\nset int \"userCoint\" 5\n"
    "digest names scene frame\ndigest 0 0123456789abcdef 00ff1234\nframes 2\ntouch down 1 2\nend\n")
else()
  message(FATAL_ERROR "unknown seed kind ${KIND}")
endif()
