#pragma once

namespace engine {

// Declared only: core does not depend on the modules that define them.
class Input;
class PreferenceStore;
class Random;
class PhysicsWorld;
class AudioSystem;
class AutomationSource;
class Log;

/// The engine services a component may reach (Component::services(), Scene::services()),
/// instead of globals. Non-owning; the app (or a test) fills in what it has, an unset service
/// is null and the caller checks. Each service must outlive the scene's use of it.
struct Services {
    Input* input = nullptr;
    PreferenceStore* prefs = nullptr;
    Random* random = nullptr;
    PhysicsWorld* physics = nullptr;
    AudioSystem* audio = nullptr;
    AutomationSource* automation = nullptr;
    Log* log = nullptr;
};

}  // namespace engine
