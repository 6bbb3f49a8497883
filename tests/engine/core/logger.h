/*
 * Turns hook calls into text entries in a vector supplied by the test, so that several components
 * can share one log and their relative order can be compared.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace test {

/// Appends "<label>.<hook>" to a shared log for every hook it receives.
class Logger : public engine::Cloneable<Logger> {
  public:
    Logger(std::vector<std::string>* log, std::string label)
        : log_(log), label_(std::move(label)) {}

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

    void note(const std::string& what) { log_->push_back(label_ + "." + what); }

  private:
    // Not owned. It must stay valid until the component is destroyed, because onDisable and
    // onDestroy write through it too.
    std::vector<std::string>* log_;
    std::string label_;
};

}  // namespace test
