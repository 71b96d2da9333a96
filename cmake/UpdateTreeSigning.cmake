# The update tree signs what it publishes, as a publisher would with the minisign tool: a key
# pair of this build tree's own (never committed, never in the update tree, made once), a
# detached "<file>.minisig" beside each signed file, and the public key as "minisign.pub" in
# every folder whose files it vouches for, where the panel offers it to the operator.
include_guard(GLOBAL)

find_program(MINISIGN_EXECUTABLE minisign)
if(NOT MINISIGN_EXECUTABLE)
  message(FATAL_ERROR "The update tree is signed with the minisign tool, which was not found. "
    "Install it with scripts/install-deps (Debian package minisign), or set MINISIGN_EXECUTABLE.")
endif()

# Beside the update tree, not in it: the packaged simulator takes the update tree as it is.
# Cached: the folders that include this after the first one see the same names.
set(VEZED_PUBLISHER_KEY_DIR ${CMAKE_BINARY_DIR}/publisher-key CACHE INTERNAL "")
set(VEZED_PUBLISHER_SECRET_KEY ${VEZED_PUBLISHER_KEY_DIR}/minisign.key CACHE INTERNAL "")
set(VEZED_PUBLISHER_PUBLIC_KEY ${VEZED_PUBLISHER_KEY_DIR}/minisign.pub CACHE INTERNAL "")

# Made at configure time when missing, not by a build step, so that cleaning the build keeps
# it: every build of this tree signs with the same key and a profile that trusts it keeps
# working. "-f": a half-present pair is remade whole (the signatures follow, as they depend on
# the secret key).
if(NOT EXISTS ${VEZED_PUBLISHER_SECRET_KEY} OR NOT EXISTS ${VEZED_PUBLISHER_PUBLIC_KEY})
  file(MAKE_DIRECTORY ${VEZED_PUBLISHER_KEY_DIR})
  execute_process(
    COMMAND ${MINISIGN_EXECUTABLE} -G -W -f -p ${VEZED_PUBLISHER_PUBLIC_KEY} -s ${VEZED_PUBLISHER_SECRET_KEY}
    INPUT_FILE /dev/null
    OUTPUT_QUIET
    RESULT_VARIABLE publisherKeyResult)
  if(NOT publisherKeyResult EQUAL 0)
    message(FATAL_ERROR "minisign could not make the build tree's publisher key pair in ${VEZED_PUBLISHER_KEY_DIR}")
  endif()
  message(STATUS "Made the build tree's publisher key pair in ${VEZED_PUBLISHER_KEY_DIR}")
endif()
add_custom_target(update_tree_key)

# Signs each file into "<file>.minisig" (minisign's default trusted comment, which names the
# file), again whenever the file changes; appends the signatures to `outputsVar`.
function(vezed_sign_update_tree_files outputsVar)
  set(outputs ${${outputsVar}})
  foreach(file IN LISTS ARGN)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${file}.minisig
      COMMAND ${MINISIGN_EXECUTABLE} -S -s ${VEZED_PUBLISHER_SECRET_KEY} -m ${file} -x ${file}.minisig
      DEPENDS ${file} ${VEZED_PUBLISHER_SECRET_KEY} update_tree_key
      COMMENT "Signing ${name}"
      VERBATIM)
    list(APPEND outputs ${file}.minisig)
  endforeach()
  set(${outputsVar} ${outputs} PARENT_SCOPE)
endfunction()

# Makes the published descriptor `descriptor` from `template`, each project entry bound to its
# package: a Sha256 attribute with the SHA-256 of the package file of that name in
# `packageDir`, made again whenever a package or the template changes. Sign the result (with
# vezed_sign_update_tree_files) only after this: the digest is what the signature vouches for.
# Appends the descriptor to `outputsVar`.
function(vezed_bind_descriptor_packages outputsVar template descriptor packageDir)
  add_custom_command(OUTPUT ${descriptor}
    COMMAND ${CMAKE_COMMAND} -DDESCRIPTOR_IN=${template} -DDESCRIPTOR_OUT=${descriptor} -DPACKAGE_DIR=${packageDir}
      -P ${PROJECT_SOURCE_DIR}/cmake/DescriptorPackageDigests.cmake
    DEPENDS ${template} ${ARGN} ${PROJECT_SOURCE_DIR}/cmake/DescriptorPackageDigests.cmake
    COMMENT "Binding the packages of ${descriptor} to it"
    VERBATIM)
  set(${outputsVar} ${${outputsVar}} ${descriptor} PARENT_SCOPE)
endfunction()

# Publishes the public key as "minisign.pub" in `folder`; appends it to `outputsVar`.
function(vezed_publish_publisher_key outputsVar folder)
  add_custom_command(OUTPUT ${folder}/minisign.pub
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${VEZED_PUBLISHER_PUBLIC_KEY} ${folder}/minisign.pub
    DEPENDS ${VEZED_PUBLISHER_PUBLIC_KEY} update_tree_key
    COMMENT "Publishing the publisher key in ${folder}"
    VERBATIM)
  set(${outputsVar} ${${outputsVar}} ${folder}/minisign.pub PARENT_SCOPE)
endfunction()
