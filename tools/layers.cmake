# The layers of the build.  MOLVEN_LAYERS names the folders bottom to top;
# the bottom one makes its library molven_<folder> itself, molven_add_layer
# makes each other one's, linked against the layer right below.  Linking
# cannot stop a call pointing up (a program that links every layer resolves
# it from any object it has loaded already), so molven_check_layers, called
# once every folder is added, makes the build fail on a layer that points
# up.

# molven_add_layer(FOLDER sources...): the static library molven_FOLDER of
# a layer, linked against the library of the layer below.
function(molven_add_layer folder)
  list(FIND MOLVEN_LAYERS ${folder} _position)
  if(_position LESS 1)
    message(FATAL_ERROR "${folder} is no layer above the bottom one")
  endif()
  math(EXPR _below "${_position} - 1")
  list(GET MOLVEN_LAYERS ${_below} _below_folder)
  add_library(molven_${folder} STATIC ${ARGN})
  target_link_libraries(molven_${folder} PUBLIC molven_${_below_folder})
endfunction()

# Before a layer's library is compiled, tools/layers.py checks the includes
# of every file of its folder (its tests included), again whenever one of
# them changes.  Once every library is made, tools/layer_calls.py checks
# the symbols each leaves undefined against those of the layers above; the
# target molven_layer_calls runs it.
function(molven_check_layers)
  set(_tools ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/layers)
  set(_libraries "")
  foreach(_layer IN LISTS MOLVEN_LAYERS)
    file(GLOB_RECURSE _files CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/${_layer}/*.c ${PROJECT_SOURCE_DIR}/${_layer}/*.cpp
      ${PROJECT_SOURCE_DIR}/${_layer}/*.h ${PROJECT_SOURCE_DIR}/${_layer}/*.hpp
      ${PROJECT_SOURCE_DIR}/${_layer}/*.inc)
    set(_stamp ${PROJECT_BINARY_DIR}/layers/${_layer}.checked)
    add_custom_command(
      OUTPUT ${_stamp}
      COMMAND ${MOLVEN_PYTHON} ${_tools}/layers.py --folder ${_layer} --stamp ${_stamp}
              ${PROJECT_SOURCE_DIR} ${MOLVEN_LAYERS}
      DEPENDS ${_tools}/layers.py ${_files}
      COMMENT "Checking the includes of layer ${_layer}"
      VERBATIM)
    add_custom_target(molven_${_layer}_includes DEPENDS ${_stamp})
    add_dependencies(molven_${_layer} molven_${_layer}_includes)
    list(APPEND _libraries ${_layer}=$<TARGET_FILE:molven_${_layer}>)
  endforeach()
  set(_stamp ${PROJECT_BINARY_DIR}/layers/calls.checked)
  list(TRANSFORM MOLVEN_LAYERS PREPEND molven_ OUTPUT_VARIABLE _targets)
  add_custom_command(
    OUTPUT ${_stamp}
    COMMAND ${MOLVEN_PYTHON} ${_tools}/layer_calls.py ${CMAKE_NM} ${_stamp} ${_libraries}
    DEPENDS ${_tools}/layer_calls.py ${_targets}
    COMMENT "Checking the calls between layers"
    VERBATIM)
  add_custom_target(molven_layer_calls ALL DEPENDS ${_stamp})
endfunction()
