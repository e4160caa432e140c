# AUTOMOC with a moc that reads only the header it is given (see
# moc_own_header.sh.in). Its output is the same as with the include paths,
# except that moc no longer repeats the Q_MOC_INCLUDE lines of the Qt headers
# ours include; the source that includes the output has them anyway.
#
# A class whose meta-object needs another header (Q_INTERFACES, or a property
# whose type is an enum declared with Q_ENUM in another class) must not use
# it: set that target's AUTOMOC_EXECUTABLE back to Qt6::moc.

get_target_property(CORVANE_QT_MOC Qt6::moc IMPORTED_LOCATION)
configure_file(${CMAKE_CURRENT_LIST_DIR}/moc_own_header.sh.in ${CMAKE_BINARY_DIR}/moc_own_header.sh @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Gives every target below `directory` that uses AUTOMOC the moc above.
function(corvane_moc_own_headers directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(executable ${target} AUTOMOC_EXECUTABLE)
    if(automoc AND NOT executable)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/moc_own_header.sh)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    corvane_moc_own_headers(${subdirectory})
  endforeach()
endfunction()
