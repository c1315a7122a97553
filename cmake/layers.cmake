# The layers of the program and what each may include.
#
#   base        base/                      GLib-only utilities
#   models      lists/ serial/ protocol/   models, algorithms, file formats:
#               run/ settings/ chart/      each takes what it works on (chart/
#                                          builds its own libraries, one with cairo)
#   ui          ui/                        the GTK+ 2 widget layer (knows base only)
#   operations  app/ and the files named   operations that combine subsystems
#               in PK_OPERATION_FILES      through the App aggregate
#   views       */view/                    the windows
#   start       start/                     composition: start-up, configuration, demo
#   programs    start/view/ cli/ sim/      the executables
#
# A file includes only from its own layer and the layers it is built on;
# the layer check below fails the build otherwise. A new file in a subsystem
# folder is a model unless it is named here as an operation.

set(PK_SUBSYSTEMS lists serial protocol run settings)

# Files of the subsystem folders (path without extension) that take App&.
set(PK_OPERATION_FILES
  lists/command_list_actions lists/list_files lists/list_routes lists/program_actions
  serial/device_settings_actions serial/network_ports serial/port_binding serial/port_control serial/port_discovery
  protocol/autosave protocol/protocol_actions protocol/protocol_output protocol/protocol_routes
  protocol/sheet_output
  run/exchange run/interactive run/reconnect run/run_engine
  settings/device_page settings/protocol_page settings/settings_routes)

# Layer of a source or header, by its path relative to the source root.
function(pk_layer_of path out)
  string(REGEX REPLACE "\\.(cpp|h)$" "" stem "${path}")
  if(path MATCHES "^base/")
    set(layer base)
  elseif(path MATCHES "^ui/")
    set(layer ui)
  elseif(path MATCHES "^(start/view|cli|sim)/")
    set(layer programs)
  elseif(path MATCHES "^start/")
    set(layer start)
  elseif(path MATCHES "^[a-z]+/view/")
    set(layer views)
  elseif(path MATCHES "^app/")
    set(layer operations)
  elseif(stem IN_LIST PK_OPERATION_FILES)
    set(layer operations)
  else()
    set(layer models)
  endif()
  set(${out} ${layer} PARENT_SCOPE)
endfunction()

# The sources of a layer, in a list variable named after it.
function(pk_layer_sources layer out)
  set(result)
  file(GLOB_RECURSE all RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/base/*.cpp ${CMAKE_SOURCE_DIR}/ui/*.cpp ${CMAKE_SOURCE_DIR}/app/*.cpp
       ${CMAKE_SOURCE_DIR}/start/*.cpp ${CMAKE_SOURCE_DIR}/lists/*.cpp ${CMAKE_SOURCE_DIR}/serial/*.cpp
       ${CMAKE_SOURCE_DIR}/protocol/*.cpp ${CMAKE_SOURCE_DIR}/run/*.cpp ${CMAKE_SOURCE_DIR}/settings/*.cpp)
  foreach(file ${all})
    pk_layer_of(${file} l)
    if(l STREQUAL layer)
      list(APPEND result ${CMAKE_SOURCE_DIR}/${file})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
