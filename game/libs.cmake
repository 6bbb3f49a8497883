target_link_libraries(sprint_game PUBLIC PkgConfig::HTTPLIB nlohmann_json::nlohmann_json Threads::Threads)
