# A profile-guided build of the engine (GCC, for the machine it runs on). A
# copy of the engine built to count its branches runs a training workload;
# the engine's objects are then compiled with those counts, which tell GCC
# which paths are hot.
#
# The copy compiles the engine's sources through files that include them,
# so that the engine's own objects can depend on the profile: each training
# run compiles them again. GCC finds a profile by the object's path, made
# relative with -fprofile-prefix-path, and tells functions apart by their
# order in the file, so both builds of a source name the same profile.
set(profile_dir ${PROJECT_BINARY_DIR}/profile)
set(copy_dir ${PROJECT_BINARY_DIR}/training)
set(pgo_ids --param=profile-func-internal-id=1)

set(training_sources "")
foreach(source IN LISTS SKARVEL_ENGINE_SOURCES)
  set(copy ${copy_dir}/${source})
  file(CONFIGURE OUTPUT ${copy} CONTENT "#include \"${source}\"\n")
  list(APPEND training_sources ${copy})
endforeach()

add_library(skarvel_engine_training OBJECT ${training_sources})
target_include_directories(skarvel_engine_training PUBLIC ${PROJECT_SOURCE_DIR}
                                                          ${PROJECT_SOURCE_DIR}/include)
# Compiled as the engine is, so that both have the same control flow.
foreach(property IN ITEMS POSITION_INDEPENDENT_CODE CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
  get_target_property(value skarvel_engine_objects ${property})
  if(NOT value STREQUAL "value-NOTFOUND")
    set_target_properties(skarvel_engine_training PROPERTIES ${property} ${value})
  endif()
endforeach()
target_compile_options(skarvel_engine_training PRIVATE
  -fprofile-generate=${profile_dir} ${pgo_ids}
  -fprofile-prefix-path=${PROJECT_BINARY_DIR}/CMakeFiles/skarvel_engine_training.dir/training)
add_executable(skarvel_profile_training bench/profile_training.cc)
target_link_libraries(skarvel_profile_training PRIVATE skarvel_engine_training)
target_link_options(skarvel_profile_training PRIVATE -fprofile-generate)

# Counts add up over runs, so each training starts from none.
add_custom_command(
  OUTPUT ${profile_dir}/trained
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${profile_dir}
  COMMAND skarvel_profile_training
  COMMAND ${CMAKE_COMMAND} -E touch ${profile_dir}/trained
  DEPENDS skarvel_profile_training
  COMMENT "Training the engine for a profile-guided build")
set_source_files_properties(${SKARVEL_ENGINE_SOURCES} PROPERTIES
                            OBJECT_DEPENDS ${profile_dir}/trained)
# A profile that does not fit a function costs that function its guidance,
# never the build.
target_compile_options(skarvel_engine_objects PRIVATE
  -fprofile-use=${profile_dir} ${pgo_ids}
  -fprofile-prefix-path=${PROJECT_BINARY_DIR}/CMakeFiles/skarvel_engine_objects.dir
  -Wno-missing-profile -Wno-error=coverage-mismatch)
