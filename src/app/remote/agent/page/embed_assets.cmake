# Writes the overview page's style sheet and scripts into a header of raw
# string literals, so the page is one self-contained text. The header is only
# rewritten when an asset changed; editing an asset re-runs CMake.
set(CORVANE_OVERVIEW_PAGE_ASSETS ${CMAKE_CURRENT_LIST_DIR})

function(corvane_embed_overview_page_assets output)
  set(folder ${CORVANE_OVERVIEW_PAGE_ASSETS})
  set(assets overview_page.css overview_head.js overview_page.js)
  set(names styleSheet headScript pageScript)
  set(text "#pragma once\n\n// Generated from src/app/remote/agent/page; edit the assets there.\n\nnamespace corvane::remote::overview_page_assets {\n")
  foreach(asset name IN ZIP_LISTS assets names)
    file(READ ${folder}/${asset} content)
    string(FIND "${content}" ")corvane_asset\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${asset} holds the end marker of the raw string")
    endif()
    string(APPEND text "\ninline constexpr char ${name}[] = R\"corvane_asset(${content})corvane_asset\";\n")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder}/${asset})
  endforeach()
  string(APPEND text "\n} // namespace corvane::remote::overview_page_assets\n")
  file(WRITE ${output}.tmp "${text}")
  configure_file(${output}.tmp ${output} COPYONLY)
endfunction()
