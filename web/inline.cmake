# Puts the style, the scripts (the page's texts, made from po/, among them) and
# the program's packed code into the page template, each where its marker stands:
#   cmake -DSOURCE=web -DPROGRAM=zerariri.js -DCODE=zerariri.wasm.gz.b64 -DMESSAGES=page_messages.js
#         -DOUTPUT=zerariri.html -P inline.cmake
file(READ ${SOURCE}/page.html page)
foreach(part page.css keys.js page.js)
  file(READ ${SOURCE}/${part} text)
  # What only a reader of the source needs stays out of the page: the scripts'
  # comment lines and indentation (they hold no string that spans lines), the
  # style's comments.
  if(part MATCHES "[.]js$")
    string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "\n${text}")
    string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  else()
    string(REGEX REPLACE "/[*]([^*]|[*]+[^*/])*[*]+/" "" text "${text}")
  endif()
  set(text_${part} "${text}")
endforeach()
file(READ ${MESSAGES} text_page_messages.js)
file(READ ${PROGRAM} text_program)
file(READ ${CODE} text_code)
# A script's text ends at the first "</script": none of them may hold it.
foreach(name page_messages.js keys.js page.js program)
  string(FIND "${text_${name}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${name} holds </script, which would end its script early")
  endif()
endforeach()
foreach(name page.css page_messages.js keys.js page.js program code)
  string(FIND "${page}" "/*@${name}@*/" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "page.html has no place for ${name}")
  endif()
  string(SUBSTRING "${page}" 0 ${at} before)
  string(LENGTH "/*@${name}@*/" marker)
  math(EXPR after_at "${at} + ${marker}")
  string(SUBSTRING "${page}" ${after_at} -1 after)
  set(page "${before}${text_${name}}${after}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
