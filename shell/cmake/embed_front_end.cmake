# Lists every file of the built front end into a .gresource.xml and compiles it
# into C source. Run at every build: the file names carry content hashes, so
# the listing changes whenever the front end does. Outputs are only touched
# when their content changes, so an unchanged front end recompiles nothing.
#   -DFRONT_END_DIR=  -DPREFIX=  -DOUTPUT_DIR=  -DCOMPILER=

if(NOT EXISTS "${FRONT_END_DIR}/index.html")
  message(FATAL_ERROR "no built front end in ${FRONT_END_DIR}: run `npx vite build` in app/ first")
endif()

file(GLOB_RECURSE files RELATIVE "${FRONT_END_DIR}" LIST_DIRECTORIES false "${FRONT_END_DIR}/*")
list(SORT files)

set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n  <gresource prefix=\"${PREFIX}\">\n")
foreach(file IN LISTS files)
  string(REPLACE "&" "&amp;" escaped "${file}")
  string(REPLACE "<" "&lt;" escaped "${escaped}")
  string(REPLACE ">" "&gt;" escaped "${escaped}")
  string(APPEND xml "    <file compressed=\"true\">${escaped}</file>\n")
endforeach()
string(APPEND xml "  </gresource>\n</gresources>\n")

set(xml_file "${OUTPUT_DIR}/front_end.gresource.xml")
set(source_file "${OUTPUT_DIR}/front_end_resources.c")
set(stamp_file "${OUTPUT_DIR}/front_end.stamp")

# A file can change without its name changing (index.html): compare contents.
set(fingerprint "${xml}")
foreach(file IN LISTS files)
  file(SHA256 "${FRONT_END_DIR}/${file}" hash)
  string(APPEND fingerprint "${file} ${hash}\n")
endforeach()

set(previous "")
if(EXISTS "${stamp_file}" AND EXISTS "${source_file}")
  file(READ "${stamp_file}" previous)
endif()
if(NOT previous STREQUAL fingerprint)
  file(WRITE "${xml_file}" "${xml}")
  execute_process(
    COMMAND "${COMPILER}" --sourcedir "${FRONT_END_DIR}" --generate-source --c-name zir_front_end
            --target "${source_file}" "${xml_file}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "glib-compile-resources failed on ${xml_file}")
  endif()
  file(WRITE "${stamp_file}" "${fingerprint}")
  list(LENGTH files count)
  message(STATUS "embedded ${count} front-end files")
endif()
