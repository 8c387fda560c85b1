# The site's service worker for one build, run by the web build once every
# other file of the site is in place (cmake -DSITE=dir -DTEMPLATE=file -P):
# the template's line of files filled in with each file's SHA-256 and the
# build's name, a hash over them all, so that a new build gets a new cache
# and the browser installs it whole, checking every file it fetches.
foreach(variable SITE TEMPLATE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "site_build.cmake needs -D${variable}=...")
  endif()
endforeach()
set(worker service_worker.js)
file(GLOB names LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM names ${worker})
list(FILTER names EXCLUDE REGEX "\\.tmp$")
list(SORT names)
set(entries "")
set(all "")
foreach(name ${names})
  if(NOT name MATCHES "^[A-Za-z0-9._-]+$")
    message(FATAL_ERROR "site_build.cmake: the site's file ${name} has a name no address carries plainly")
  endif()
  file(SHA256 ${SITE}/${name} digest)
  string(APPEND entries "\n    '${name}': '${digest}',")
  string(APPEND all "${name} ${digest}\n")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING ${build} 0 16 build)

file(READ ${TEMPLATE} text)
set(placeholder "const SITE = { build: 'unbuilt', files: {} };")
string(FIND "${text}" "${placeholder}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "site_build.cmake: ${TEMPLATE} has no line \"${placeholder}\"")
endif()
string(REPLACE "${placeholder}" "const SITE = {\n  build: '${build}',\n  files: {${entries}\n  },\n};"
               text "${text}")
# Written whole or not at all: a server never sends half a worker.
file(WRITE ${SITE}/${worker}.tmp "${text}")
file(RENAME ${SITE}/${worker}.tmp ${SITE}/${worker})
