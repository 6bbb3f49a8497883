target_link_libraries(sprint_game PUBLIC PkgConfig::HTTPLIB nlohmann_json::nlohmann_json Threads::Threads)

# The consent scene's agreement data is a file of ours that travels inside the game, so the
# game needs no install folder to find it.
set(SPRINT_AGREEMENT_FILE ${PROJECT_SOURCE_DIR}/game/consent/agreement_data.json)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${SPRINT_AGREEMENT_FILE})
file(READ ${SPRINT_AGREEMENT_FILE} SPRINT_AGREEMENT_DATA)
configure_file(${PROJECT_SOURCE_DIR}/game/consent/agreement_data_file.h.in
               ${PROJECT_BINARY_DIR}/generated/game/consent/agreement_data_file.h @ONLY)
target_include_directories(sprint_game PUBLIC ${PROJECT_BINARY_DIR}/generated)
