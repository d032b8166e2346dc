# zep_resources(target script.rc): embeds a resource script (and the bitmaps it names) in target.
# The script is read at run time by the window layer (platform/afx/ui/Resource.h).
set(ZEP_RESOURCE_EMBED ${CMAKE_CURRENT_LIST_DIR}/ResourceEmbed.cmake)
function(zep_resources target script)
  if(NOT TARGET zep_afxui)
    message(FATAL_ERROR "zep_resources(${target}): the window layer (zep_afxui) is not configured")
  endif()
  get_filename_component(abs ${script} ABSOLUTE)
  get_filename_component(name ${script} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_${name}_res.cpp)
  # Bitmaps named in the script are dependencies too.
  file(READ ${abs} text)
  string(REGEX MATCHALL "(BITMAP|ICON|CURSOR)[ \t]+[A-Za-z0-9_]+[ \t,]+\"[^\"]+\"" refs "${text}")
  set(deps ${abs})
  get_filename_component(dir ${abs} DIRECTORY)
  foreach(r IN LISTS refs)
    string(REGEX REPLACE ".*\"([^\"]+)\"" "\\1" f "${r}")
    list(APPEND deps ${dir}/${f})
  endforeach()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRC=${abs} -DOUT=${out} -P ${ZEP_RESOURCE_EMBED}
    DEPENDS ${deps} ${ZEP_RESOURCE_EMBED}
    COMMENT "Embedding resources ${name}")
  target_sources(${target} PRIVATE ${out})
  # Every embedded script declares the same names; each is compiled on its own in unity builds.
  set_source_files_properties(${out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_link_libraries(${target} PRIVATE zep_afxui)
endfunction()
